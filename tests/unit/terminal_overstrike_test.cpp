// Where bright colours are bold, the rows in which a bold glyph is drawn
// over are written again whole (the pixel a doubled bold glyph leaves in the
// cell to its right): only for glyphs, only where they change.
#include <gtest/gtest.h>

#include <vector>

#include "platform/terminal/overstrike.hpp"

namespace {

// Bright foregrounds (8..15) are the bold ones, as with eight colours.
bool bright(std::uint8_t attr) {
  return (attr & 0x08) != 0;
}

ScreenBuffer blank_screen() {
  ScreenBuffer s;
  s.cells.fill(Cell{32, 0x07});
  return s;
}

TEST(TerminalOverstrike, RowsWhereABoldGlyphIsDrawnOver) {
  struct Case {
    const char* what;
    int row;
    int col;
    Cell before;
    Cell after;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"a bold block gives way to a blank", 5, 39, {219, 0x0F}, {32, 0x07}, {5}},
      {"a bold letter to another letter", 1, 1, {'A', 0x0E}, {'B', 0x0E}, {1}},
      {"a bold glyph changes colour only", 25, 80, {'x', 0x0C}, {'x', 0x04}, {25}},
      {"a bold glyph in the last column", 12, 80, {219, 0x1F}, {32, 0x1F}, {12}},
      {"a plain glyph gives way: no pixel left", 5, 39, {219, 0x07}, {32, 0x07}, {}},
      {"a bold blank (space) gives way", 5, 39, {32, 0x0F}, {'A', 0x07}, {}},
      {"a bold blank (0) gives way", 5, 39, {0, 0x0F}, {'A', 0x07}, {}},
      {"a bold blank (255) gives way", 5, 39, {255, 0x0F}, {'A', 0x07}, {}},
      {"a bold glyph stays", 5, 39, {219, 0x0F}, {219, 0x0F}, {}},
      {"a plain glyph becomes bold", 5, 39, {'A', 0x07}, {'A', 0x0F}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenBuffer shown = blank_screen();
    ScreenBuffer next = blank_screen();
    shown.at(c.row, c.col) = c.before;
    next.at(c.row, c.col) = c.after;
    EXPECT_EQ(platform::overstruck_rows(shown, next, bright), c.rows);
  }
}

TEST(TerminalOverstrike, EachRowOnceInOrder) {
  ScreenBuffer shown = blank_screen();
  ScreenBuffer next = blank_screen();
  for (int col : {40, 74}) {
    for (int row : {20, 5, 9}) shown.at(row, col) = Cell{220, 0x0F};  // bold half blocks
  }
  shown.at(7, 3) = Cell{'A', 0x0F};  // stays as it is
  next.at(7, 3) = Cell{'A', 0x0F};
  EXPECT_EQ(platform::overstruck_rows(shown, next, bright), (std::vector<int>{5, 9, 20}));
}

}  // namespace
