/*
 * Chooses between accelerated and software drawing in two steps: a guess from the device nodes
 * before a renderer exists, then a check of the name OpenGL reports once one does.
 */
#include "platform/window/renderer_choice.hpp"

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <string>

namespace window {

RendererKind first_renderer(bool named, bool gpu_device) {
  return named || gpu_device ? RendererKind::kAccelerated : RendererKind::kSoftware;
}

bool renders_in_software(std::string_view gl_renderer) {
  std::string lower(gl_renderer);
  // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  constexpr std::array<std::string_view, 4> kSoftware = {"llvmpipe", "softpipe", "swrast",
                                                         "software rasterizer"};
  for (std::string_view name : kSoftware) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

bool gpu_device_present(const char* dri_dir, const char* nvidia) {
  if (::access(nvidia, R_OK | W_OK) == 0) return true;
  DIR* dir = ::opendir(dri_dir);
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // rfind from position 0 matches a prefix only: "renderD128" passes, "by-path" is skipped.
    if (name.rfind("renderD", 0) != 0 && name.rfind("card", 0) != 0) continue;
    const std::string path = std::string(dri_dir) + "/" + entry->d_name;
    // A node this user may not both read and write does not count, so the search goes on.
    if (::access(path.c_str(), R_OK | W_OK) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace window
