/*
 * Turns a console screen into plain text and back. The text has one line of glyphs per row, a "--"
 * line, then one line of attributes per row, two hex digits to a cell. The reader checks the line
 * count before it indexes any line, and gives up with no screen at the first cell it cannot read.
 */
#include <algorithm>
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
  // Lines after the second block are ignored; with 25 rows the text needs at least 51 lines.
  if (lines.size() < 2 * kScreenRows + 1 || lines[kScreenRows] != "--") return std::nullopt;
  ScreenBuffer screen;
  for (int row = 0; row < kScreenRows; ++row) {
    const std::string& glyphs = lines[static_cast<std::size_t>(row)];
    const std::string& attrs = lines[static_cast<std::size_t>(row + kScreenRows + 1)];
    if (attrs.size() < 2 * kScreenCols) return std::nullopt;
    // A glyph may take several bytes, so its offset is tracked apart from the column. Attributes
    // have a fixed width: column 3 starts at offset 4.
    std::size_t i = 0;
    for (int col = 1; col <= kScreenCols; ++col) {
      // One UTF-8 character per cell.
      const Utf8Char c = decode_utf8(std::string_view(glyphs).substr(std::min(i, glyphs.size())));
      if (c.status != Utf8Char::Status::kChar) return std::nullopt;
      i += c.length;
      const std::optional<std::uint8_t> code = cp437_from_glyph(c.code_point);
      const std::string hex = attrs.substr(static_cast<std::size_t>(col - 1) * 2, 2);
      // The digits are checked first because std::stoi throws on text that holds no number.
      if (!code || hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        return std::nullopt;
      }
      screen.at(row + 1, col) = Cell{*code, static_cast<std::uint8_t>(std::stoi(hex, nullptr, 16))};
    }
  }
  return screen;
}

}  // namespace test
