// The PC's 9x16 text-mode font: the 8x16 glyph of every code page 437 code
// and the rule by which the VGA widened each one to nine columns. No SDL and
// no platform code, so the window, the web page and the tools share it.
#pragma once

#include <array>
#include <cstdint>

namespace vga_font {

inline constexpr int kGlyphWidth = 8;  // columns stored per glyph row
inline constexpr int kCellWidth = 9;   // columns shown per cell
inline constexpr int kCellHeight = 16;

// Row r of a glyph: bit 7 is the leftmost column, bit 0 the eighth.
using GlyphRows = std::array<std::uint8_t, kCellHeight>;

// The glyphs of codes 0..255 (vga_font_data.cpp, generated).
extern const std::array<GlyphRows, 256> kGlyphs;

inline const GlyphRows& glyph_rows(std::uint8_t code) {
  return kGlyphs[code];
}

// The ninth column: the line-drawing codes 0xC0..0xDF repeat the eighth
// column, so that horizontal lines and blocks join; all others leave it blank.
constexpr bool ninth_column_repeats(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

// One row of the shown cell as nine bits, bit 8 the leftmost column.
inline std::uint16_t cell_row_bits(std::uint8_t code, int row) {
  const unsigned bits = glyph_rows(code)[static_cast<std::size_t>(row)];
  const unsigned ninth = ninth_column_repeats(code) ? (bits & 1u) : 0u;
  return static_cast<std::uint16_t>((bits << 1) | ninth);
}

// Whether the pixel at (row 0..15, column 0..8) of the cell is lit.
inline bool cell_pixel(std::uint8_t code, int row, int col) {
  return ((cell_row_bits(code, row) >> (kCellWidth - 1 - col)) & 1u) != 0;
}

}  // namespace vga_font
