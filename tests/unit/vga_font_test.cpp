// The text font: every code page 437 code has a glyph of its own, and the
// ninth column follows the VGA's rule.
#include <gtest/gtest.h>

#include <map>

#include "platform/font/vga_font.hpp"

namespace {

bool blank(const vga_font::GlyphRows& rows) {
  for (auto r : rows)
    if (r != 0) return false;
  return true;
}

TEST(VgaFont, EveryCodeHasAGlyphOfItsOwnButTheThreeBlanks) {
  // Codes 0, 32 (space) and 255 (no-break space) are blank on the PC; every
  // other code has a distinct glyph, so none is missing or a stand-in copy.
  std::map<vga_font::GlyphRows, int> seen;
  for (int code = 0; code < 256; ++code) {
    const auto& rows = vga_font::glyph_rows(static_cast<std::uint8_t>(code));
    const bool should_be_blank = code == 0 || code == 32 || code == 255;
    EXPECT_EQ(blank(rows), should_be_blank) << "code " << code;
    if (should_be_blank) continue;
    auto [it, fresh] = seen.emplace(rows, code);
    EXPECT_TRUE(fresh) << "code " << code << " has the glyph of code " << it->second;
  }
}

TEST(VgaFont, NinthColumnRepeatsTheEighthOnlyForLineDrawingCodes) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    for (int row = 0; row < vga_font::kCellHeight; ++row) {
      const bool eighth = vga_font::cell_pixel(c, row, 7);
      const bool ninth = vga_font::cell_pixel(c, row, 8);
      const bool expected = (code >= 0xC0 && code <= 0xDF) && eighth;
      ASSERT_EQ(ninth, expected) << "code " << code << " row " << row;
      for (int col = 0; col < 8; ++col)
        ASSERT_EQ(vga_font::cell_pixel(c, row, col),
                  ((vga_font::glyph_rows(c)[row] >> (7 - col)) & 1) != 0);
    }
  }
}

TEST(VgaFont, BlocksLinesAndShadesHaveTheirShapes) {
  auto lit_in_row = [](std::uint8_t code, int row) {
    int n = 0;
    for (int col = 0; col < vga_font::kCellWidth; ++col) n += vga_font::cell_pixel(code, row, col);
    return n;
  };
  auto lit = [&](std::uint8_t code) {
    int n = 0;
    for (int row = 0; row < vga_font::kCellHeight; ++row) n += lit_in_row(code, row);
    return n;
  };
  // Full block (219) fills all 9x16 pixels; the half blocks 220 and 223 the
  // lower eight and the upper seven rows (as the VGA's own font has it), all
  // nine columns wide.
  EXPECT_EQ(lit(219), 9 * 16);
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(lit_in_row(220, row), row >= 8 ? 9 : 0) << row;
    EXPECT_EQ(lit_in_row(223, row), row < 7 ? 9 : 0) << row;
  }
  // The horizontal lines (196 single, 205 double) run across all nine columns.
  int single_rows = 0, double_rows = 0;
  for (int row = 0; row < 16; ++row) {
    single_rows += lit_in_row(196, row) == 9;
    double_rows += lit_in_row(205, row) == 9;
  }
  EXPECT_EQ(single_rows, 1);
  EXPECT_EQ(double_rows, 2);
  // Vertical double line (186) stops before the ninth column: no joining.
  EXPECT_EQ(lit_in_row(186, 0), 4);
  EXPECT_FALSE(vga_font::cell_pixel(186, 0, 8));
  // The three shades grow denser: light, medium, dark.
  EXPECT_LT(lit(176), lit(177));
  EXPECT_LT(lit(177), lit(178));
  EXPECT_LT(lit(178), lit(219));
}

}  // namespace
