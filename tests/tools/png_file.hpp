// PNG files of 0xFFRRGGBB pixels through libpng: written by the screenshot
// tool, read back by the window's end-to-end checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, row after row
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// False with `error` when the file cannot be written.
bool write_png(const std::string& path, const Image& image, std::string& error);
// Any 8-bit RGB or RGBA PNG (palette and grey files are expanded).
bool read_png(const std::string& path, Image& image, std::string& error);

}  // namespace tools
