#include <cstdio>
#include <sstream>
#include <vector>

#include "console/cp437.hpp"
#include "support/golden.hpp"

namespace test {

std::string screen_to_golden(const ScreenBuffer& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) out += cp437_glyph_utf8(screen.at(row, col).ch);
    out += '\n';
  }
  out += "--\n";
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", screen.at(row, col).attr);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

std::optional<ScreenBuffer> screen_from_golden(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() < 2 * kScreenRows + 1 || lines[kScreenRows] != "--") return std::nullopt;
  ScreenBuffer screen;
  for (int row = 0; row < kScreenRows; ++row) {
    const std::string& glyphs = lines[static_cast<std::size_t>(row)];
    const std::string& attrs = lines[static_cast<std::size_t>(row + kScreenRows + 1)];
    if (attrs.size() < 2 * kScreenCols) return std::nullopt;
    std::size_t i = 0;
    for (int col = 1; col <= kScreenCols; ++col) {
      // One UTF-8 character per cell.
      if (i >= glyphs.size()) return std::nullopt;
      const unsigned char b = static_cast<unsigned char>(glyphs[i]);
      const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (i + n > glyphs.size()) return std::nullopt;
      char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
      for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(glyphs[i + k]) & 0x3F);
      i += n;
      const std::optional<std::uint8_t> code = cp437_from_unicode(c);
      const std::string hex = attrs.substr(static_cast<std::size_t>(col - 1) * 2, 2);
      if (!code || hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        return std::nullopt;
      }
      screen.at(row + 1, col) = Cell{*code, static_cast<std::uint8_t>(std::stoi(hex, nullptr, 16))};
    }
  }
  return screen;
}

}  // namespace test
