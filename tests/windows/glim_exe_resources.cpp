// What Windows reads of a program's resources, as its Explorer shows them:
// glim_exe_resources PROGRAM prints one line for each,
//   version 1.1.0.0            the fixed file version
//   FileVersion 1.1.0          the version strings (Dutch, Unicode)
//   ProductVersion 1.1.0
//   icons N                    the icons the program carries
//   manifest <dpiAwareness>    the manifest's DPI awareness, or "none"
// and exits 1 when the program cannot be read.
#include <windows.h>
// (after windows.h)
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string narrow(const wchar_t* w) {
  std::string s;
  for (; *w != 0; ++w) s += static_cast<char>(*w < 128 ? *w : '?');
  return s;
}

std::wstring wide(const char* s) {
  std::wstring w;
  for (; *s != 0; ++s) w += static_cast<wchar_t>(static_cast<unsigned char>(*s));
  return w;
}

// The text between <tag ...> and </tag> in the manifest, or "none".
std::string element(const std::string& xml, const std::string& tag) {
  const std::size_t open = xml.find("<" + tag);
  if (open == std::string::npos) return "none";
  const std::size_t from = xml.find('>', open);
  const std::size_t to = xml.find("</" + tag, from);
  if (from == std::string::npos || to == std::string::npos) return "none";
  return xml.substr(from + 1, to - from - 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glim_exe_resources PROGRAM\n");
    return 2;
  }
  const std::wstring path = wide(argv[1]);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  std::vector<unsigned char> info(size);
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, info.data())) {
    std::fprintf(stderr, "no version resource in %s\n", argv[1]);
    return 1;
  }
  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueW(info.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    std::printf("version %u.%u.%u.%u\n", unsigned{HIWORD(fixed->dwFileVersionMS)},
                unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)},
                unsigned{LOWORD(fixed->dwFileVersionLS)});
  }
  for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041304B0\\") + name;
    if (VerQueryValueW(info.data(), query.c_str(), &value, &length) && length > 0) {
      std::printf("%s %s\n", narrow(name).c_str(),
                  narrow(static_cast<const wchar_t*>(value)).c_str());
    }
  }
  std::printf("icons %u\n", ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0));

  std::string dpi = "none";
  HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (program != nullptr) {
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    HGLOBAL loaded = found != nullptr ? LoadResource(program, found) : nullptr;
    if (loaded != nullptr) {
      const char* text = static_cast<const char*>(LockResource(loaded));
      dpi = element(std::string(text, SizeofResource(program, found)), "dpiAwareness");
    }
    FreeLibrary(program);
  }
  std::printf("manifest %s\n", dpi.c_str());
  return 0;
}
