// Where printed text lands: the fit test, wrapping after column 80, the scroll
// window of rows 1-24 with row 25 fixed, clearing, colours and reading cells.
#include <string>
#include <vector>

#include "support/headless_game.hpp"

namespace {

using ConsolePrint = test::HeadlessGame;

// A text of n distinct-looking characters: A, B, ..., Z, A, ...
Text letters(int n) {
  Text t;
  for (int i = 0; i < n; ++i) t += static_cast<char>('A' + i % 26);
  return t;
}

// Fills every row with its own marker (row r: the letter 'a' + r - 1, or
// '0' + r - 21 for rows 21-25) in columns 1-79, in colour 7 on 0.
char marker(int row) {
  return static_cast<char>(row <= 20 ? 'a' + row - 1 : '0' + row - 21);
}
void fill_rows() {
  console_set_colour(7, 0);
  console_clear();
  for (int row = 1; row <= kScreenRows; ++row) {
    console_locate(row, 1);
    console_print(Text(79, marker(row)));
  }
}

struct PrintCase {
  int row, col, length;    // where the cursor stands, how long the text is
  int land_row, land_col;  // where the first character lands
  int end_row, end_col;    // where the cursor ends
};

TEST_F(ConsolePrint, FitTestAndWrapAtColumn80) {
  const std::vector<PrintCase> cases = {
      {2, 1, 79, 2, 1, 2, 80},     // ends on column 79: the cursor waits in column 80
      {2, 1, 80, 2, 1, 3, 1},      // reaches column 80: the cursor wraps at once
      {10, 2, 79, 10, 2, 11, 1},   // 2 + 79 - 1 = 80 fits exactly
      {10, 2, 80, 11, 1, 12, 1},   // one too many: starts on the next line
      {10, 79, 2, 10, 79, 11, 1},  // fits, then wraps
      {10, 79, 3, 11, 1, 11, 4},   // "abc" at 79: nothing on row 10
      {10, 80, 1, 10, 80, 11, 1},  // one character in the last column
      {10, 80, 2, 11, 1, 11, 3},   // two do not fit in the last column
      {10, 1, 81, 11, 1, 12, 2},   // longer than a row: a new line first, then wraps
      {10, 1, 200, 11, 1, 13, 41},
      {23, 50, 31, 23, 50, 24, 1},  // wraps from row 23 onto row 24 without scrolling
      {10, 5, 0, 0, 0, 10, 5},      // the empty text never moves the cursor
      {10, 80, 0, 0, 0, 10, 80},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "row " << c.row << " col " << c.col << " length " << c.length);
    console_attach(platform);
    console_set_colour(7, 0);
    console_clear();
    console_locate(c.row, c.col);
    const Text text = letters(c.length);
    console_print(text);
    EXPECT_EQ(console_cursor().row, c.end_row);
    EXPECT_EQ(console_cursor().col, c.end_col);
    if (c.length == 0) {
      for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(row_text(row), Text(80, ' '));
      continue;
    }
    // Every character in reading order from the landing cell.
    int row = c.land_row, col = c.land_col;
    for (std::size_t i = 0; i < text.size(); ++i) {
      ASSERT_EQ(console_char_at(row, col), static_cast<unsigned char>(text[i])) << "char " << i;
      if (++col > kScreenCols) {
        col = 1;
        ++row;
      }
    }
    // A text that took a new line first left its starting row alone.
    if (c.land_row != c.row) {
      EXPECT_EQ(row_text(c.row), Text(80, ' '));
    }
  }
}

TEST_F(ConsolePrint, AbcAtRow10Column79LandsOnRow11) {
  console_clear();
  console_locate(10, 79);
  console_print("abc");
  EXPECT_EQ(row_text(10), Text(80, ' '));
  EXPECT_EQ(row_text(11, 1, 4), "abc ");
  EXPECT_EQ(console_cursor().row, 11);
  EXPECT_EQ(console_cursor().col, 4);
}

TEST_F(ConsolePrint, NumbersCountTheirTrailingBlankInTheFitTest) {
  console_clear();
  console_locate(1, 1);
  console_print("  ");
  console_print(number_to_text(1));
  console_print("-");
  console_print(number_to_text(2));
  console_print("  ");
  EXPECT_EQ(row_text(1, 1, 12), "   1 - 2    ");
  EXPECT_EQ(console_cursor().col, 12);  // eleven characters

  console_locate(5, 78);  // " 5 " fills columns 78-80 exactly
  console_print(number_to_text(5));
  EXPECT_EQ(row_text(5, 78, 80), " 5 ");
  console_locate(7, 79);  // " 5 " would reach column 81: next line
  console_print(number_to_text(5));
  EXPECT_EQ(row_text(7), Text(80, ' '));
  EXPECT_EQ(row_text(8, 1, 3), " 5 ");
}

TEST_F(ConsolePrint, LastCellScrollsRows1To24AndKeepsRow25) {
  fill_rows();
  console_set_colour(14, 1);
  console_locate(25, 80);
  console_print("Z");
  EXPECT_EQ(console_cursor().row, 24);
  EXPECT_EQ(console_cursor().col, 1);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(row_text(row, 1, 79), Text(79, marker(row + 1))) << "row " << row;
  }
  EXPECT_EQ(row_text(24), Text(80, ' '));
  for (int col = 1; col <= kScreenCols; ++col) EXPECT_EQ(attr_at(24, col), attr_of(14, 1));
  EXPECT_EQ(row_text(25), Text(79, marker(25)) + "Z");
  EXPECT_EQ(attr_at(25, 80), attr_of(14, 1));
  EXPECT_EQ(attr_at(25, 1), attr_of(7, 0));
}

TEST_F(ConsolePrint, NewlineFromEachRow) {
  struct Case {
    int row;
    bool scrolls;
    int end_row;
  };
  const std::vector<Case> cases = {{1, false, 2}, {23, false, 24}, {24, true, 24}, {25, true, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "newline from row " << c.row);
    fill_rows();
    console_locate(c.row, 40);
    console_newline();
    EXPECT_EQ(console_cursor().row, c.end_row);
    EXPECT_EQ(console_cursor().col, 1);
    EXPECT_EQ(row_text(1, 1, 79), Text(79, marker(c.scrolls ? 2 : 1)));
    EXPECT_EQ(row_text(24), c.scrolls ? Text(80, ' ') : Text(79, marker(24)) + " ");
    EXPECT_EQ(row_text(25, 1, 79), Text(79, marker(25)));
  }
}

TEST_F(ConsolePrint, PrintingAFullRowAtRow24Scrolls) {
  fill_rows();
  console_locate(24, 1);
  console_print(Text(80, '#'));
  EXPECT_EQ(console_cursor().row, 24);
  EXPECT_EQ(console_cursor().col, 1);
  EXPECT_EQ(row_text(23), Text(80, '#'));
  EXPECT_EQ(row_text(24), Text(80, ' '));
  EXPECT_EQ(row_text(22, 1, 79), Text(79, marker(24 - 1)));
  EXPECT_EQ(row_text(25, 1, 79), Text(79, marker(25)));
}

// Texts that do not fit or run on at the bottom: a new line from row 24 or
// 25 scrolls rows 1-24 and leaves the cursor on row 24; row 25 keeps what is
// not printed over.
struct BottomCase {
  int row, col, length;
  int scrolls;  // how often rows 1-24 move up
  struct Segment {
    int row, col, from, count;  // text[from, from + count) shows at row, col
  };
  std::vector<Segment> segments;
  int end_row, end_col;
};

TEST_F(ConsolePrint, TextsThatDoNotFitOrRunOnAtTheBottom) {
  const std::vector<BottomCase> cases = {
      {25, 79, 3, 1, {{24, 1, 0, 3}}, 24, 4},                      // "abc" at 25,79
      {25, 31, 50, 1, {{25, 31, 0, 50}}, 24, 1},                   // fits, ends in column 80
      {24, 1, 100, 2, {{23, 1, 0, 80}, {24, 1, 80, 20}}, 24, 21},  // new line, then wraps
      {25, 1, 100, 2, {{23, 1, 0, 80}, {24, 1, 80, 20}}, 24, 21},
      {24, 60, 130, 2, {{23, 1, 0, 80}, {24, 1, 80, 50}}, 24, 51},
      {25, 70, 200, 3, {{22, 1, 0, 80}, {23, 1, 80, 80}, {24, 1, 160, 40}}, 24, 41},
  };
  for (const BottomCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "row " << c.row << " col " << c.col << " length " << c.length);
    fill_rows();
    std::vector<Text> want(kScreenRows + 1);
    for (int row = 1; row <= kScreenRows; ++row) want[row] = Text(79, marker(row)) + " ";
    for (int i = 0; i < c.scrolls; ++i) {
      for (int row = 1; row < 24; ++row) want[row] = want[row + 1];
      want[24] = Text(80, ' ');
    }
    const Text text = letters(c.length);
    for (const auto& seg : c.segments) {
      want[seg.row].replace(seg.col - 1, seg.count, text.substr(seg.from, seg.count));
    }

    console_locate(c.row, c.col);
    console_print(text);
    for (int row = 1; row <= kScreenRows; ++row)
      EXPECT_EQ(row_text(row), want[row]) << "row " << row;
    EXPECT_EQ(console_cursor().row, c.end_row);
    EXPECT_EQ(console_cursor().col, c.end_col);
  }
}

TEST_F(ConsolePrint, ClearFillsAll25RowsInTheCurrentColour) {
  fill_rows();
  console_locate(17, 33);
  console_set_colour(15, 1);
  console_clear();
  for (const Cell& cell : console_screen().cells) EXPECT_EQ(cell, (Cell{32, 0x1F}));
  EXPECT_EQ(console_cursor().row, 1);
  EXPECT_EQ(console_cursor().col, 1);
}

TEST_F(ConsolePrint, SetColourGivesForegroundBlinkAndBackground) {
  struct Case {
    int fg, bg;
    std::uint8_t attr;
  };
  const std::vector<Case> cases = {
      {7, 0, 0x07},   // light grey on black
      {15, 1, 0x1F},  // white on blue
      {31, 0, 0x8F},  // blinking white on black
      {30, 4, 0xCE},  // blinking yellow on red
      {7, 9, 0x17},   // background 9 shows as blue
      {0, 15, 0x70},  // background 15 shows as light grey
      {16, 8, 0x80},  // blinking black on black
      {0, 7, 0x70},
  };
  console_clear();
  int col = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour " << c.fg << " on " << c.bg);
    console_set_colour(c.fg, c.bg);
    EXPECT_EQ(console_attribute(), c.attr);
    console_locate(3, col);
    console_print("X");
    EXPECT_EQ(attr_at(3, col), c.attr);
    ++col;
  }
  // Cells already on the screen keep their colours.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(attr_at(3, static_cast<int>(i) + 1), cases[i].attr);
  }
}

TEST_F(ConsolePrint, CharAtReadsTheLastCharacterWrittenWhateverItsColour) {
  console_set_colour(7, 0);
  console_clear();
  console_set_colour(14, 1);
  console_locate(3, 3);
  console_print("\xb3");  // │
  console_set_colour(28, 6);
  console_locate(4, 80);
  console_print("\x82");  // é
  console_locate(9, 9);
  EXPECT_EQ(console_char_at(3, 3), 179);
  EXPECT_EQ(console_char_at(4, 80), 130);
  EXPECT_EQ(console_char_at(3, 4), 32);
  EXPECT_EQ(console_char_at(25, 80), 32);
  console_locate(3, 3);
  console_print("x");
  EXPECT_EQ(console_char_at(3, 3), 'x');
  // Reading a cell leaves the cursor where it was.
  EXPECT_EQ(console_cursor().row, 3);
  EXPECT_EQ(console_cursor().col, 4);
}

TEST_F(ConsolePrint, LocateHidesTheCursorAndShutdownShowsIt) {
  console_clear();
  EXPECT_TRUE(console_cursor().visible);
  console_locate(12, 40);
  EXPECT_FALSE(console_cursor().visible);
  console_print("abc");
  EXPECT_FALSE(console_cursor().visible);
  console_shutdown();
  EXPECT_TRUE(platform.ended());
  EXPECT_TRUE(platform.cursor().visible);
  EXPECT_EQ(platform.cursor().row, 12);
  EXPECT_EQ(platform.cursor().col, 43);
}

TEST_F(ConsolePrint, DrawingShowsBeforeEveryWait) {
  console_clear();
  console_locate(5, 5);
  console_print("delay");
  delay_seconds(0.07);
  EXPECT_EQ(platform.row_text(5, 5, 9), "delay");
  console_print(" poll");
  EXPECT_EQ(key_poll(), "");
  EXPECT_EQ(platform.row_text(5, 5, 14), "delay poll");
  console_print(" wait");
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(platform.row_text(5, 5, 19), "delay poll wait");
}

}  // namespace
