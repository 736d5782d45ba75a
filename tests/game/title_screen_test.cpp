// The title screen: frame, banner and credit line, cell by cell.
#include <set>

#include "game/frame.hpp"
#include "shell/shell.hpp"
#include "support/golden.hpp"
#include "support/headless_game.hpp"
#include "title_expected.hpp"

namespace {

using test::HeadlessGame;

class TitleScreen : public HeadlessGame {
 protected:
  // Leaves a screen full of other colours and characters, cursor showing.
  static void scribble() {
    console_set_colour(30, 4);
    console_clear();
    for (int row = 1; row <= 24; ++row) {
      console_set_colour(row % 16, row % 8);
      console_locate(row, 1 + row % 7);
      console_print(text_repeat(60, 64 + row));
    }
    console_locate(25, 1);
    console_print(text_repeat(79, 178));
  }

  // The cells of banner cell `first`..`first + width - 1` on banner row `row`.
  static Text banner_cells(int row, int first, int width) {
    return row_text(row, first, first + width - 1);
  }
};

// First columns of the fourteen banner cells: seven letters, the hyphen and six letters.
constexpr int kLetterColumns[] = {7, 12, 17, 22, 27, 32, 37, 46, 51, 56, 61, 66, 71};
constexpr int kHyphenColumn = 42;

TEST_F(TitleScreen, FrameMatchesItsGeometryAndLeavesWhiteOnBlue) {
  scribble();
  draw_frame_screen();
  test::expect_same_screen(test::expected_frame(), console_screen(), "frame");
  EXPECT_EQ(console_attribute(), test::kWhiteOnBlue);
  EXPECT_FALSE(console_cursor().visible);
}

TEST_F(TitleScreen, BannerAndCreditLieOnTheFrameAndNowhereElse) {
  show_title_screen();
  const ScreenBuffer frame = test::expected_frame();
  const ScreenBuffer& s = console_screen();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const bool in_banner = row >= 5 && row <= 9 && col >= 7 && col <= 73;
      const bool in_credit = row == 24 && col >= 27 && col <= 52;
      if (in_banner || in_credit) continue;
      EXPECT_EQ(s.at(row, col), frame.at(row, col)) << "(" << row << ", " << col << ")";
    }
  }
  // Rows 10 to 22 of the interior stay blank blue for the menu.
  for (int row = 10; row <= 22; ++row) EXPECT_EQ(row_text(row, 5, 75), text_spaces(71));
  EXPECT_EQ(attr_at(25, 1), test::kWhiteOnBlack);
  EXPECT_EQ(attr_at(24, 80), test::kWhiteOnBlack);
  // The credit line leaves white on black set.
  EXPECT_EQ(console_attribute(), test::kWhiteOnBlack);
  EXPECT_FALSE(console_cursor().visible);
}

TEST_F(TitleScreen, BannerIsMadeOfBlocksInItsCells) {
  show_title_screen();
  const std::set<int> blocks = {32, 219, 220, 221, 222, 223};
  std::set<int> letter_or_hyphen_columns;
  for (int first : kLetterColumns) {
    for (int c = first; c < first + 3; ++c) letter_or_hyphen_columns.insert(c);
  }
  letter_or_hyphen_columns.insert(kHyphenColumn);
  letter_or_hyphen_columns.insert(kHyphenColumn + 1);

  for (int row = 5; row <= 9; ++row) {
    for (int col = 7; col <= 73; ++col) {
      SCOPED_TRACE("banner cell (" + std::to_string(row) + ", " + std::to_string(col) + ")");
      EXPECT_EQ(attr_at(row, col), test::kWhiteOnBlue);
      EXPECT_TRUE(blocks.count(console_char_at(row, col)));
      // The two columns between cells are blank.
      if (!letter_or_hyphen_columns.count(col)) {
        EXPECT_EQ(console_char_at(row, col), 32);
      }
    }
  }
  // The hyphen: two upper half blocks on the middle row only.
  for (int row = 5; row <= 9; ++row) {
    EXPECT_EQ(banner_cells(row, kHyphenColumn, 2), row == 7 ? "\xdf\xdf" : "  ") << row;
  }
  // Every letter is five rows tall and three columns wide: ink on its top and
  // bottom rows and in its first and last columns; no two neighbours alike.
  Text previous;
  for (int first : kLetterColumns) {
    SCOPED_TRACE("letter at column " + std::to_string(first));
    EXPECT_NE(banner_cells(5, first, 3), "   ");
    EXPECT_NE(banner_cells(9, first, 3), "   ");
    Text glyph;
    bool left = false;
    bool right = false;
    for (int row = 5; row <= 9; ++row) {
      glyph += banner_cells(row, first, 3);
      left = left || console_char_at(row, first) != 32;
      right = right || console_char_at(row, first + 2) != 32;
    }
    EXPECT_TRUE(left && right);
    EXPECT_NE(glyph, previous);
    previous = glyph;
  }
  // The banner's rows are followed by line ends: the cursor ends at row 10.
  draw_title_banner();
  EXPECT_EQ(console_cursor().row, 10);
  EXPECT_EQ(console_cursor().col, 1);
}

TEST_F(TitleScreen, CreditLineIsABlackStripOfTwentySixColumns) {
  show_title_screen();
  const Text credit = row_text(24, 27, 52);
  EXPECT_EQ(credit.front(), ' ');
  EXPECT_EQ(credit.back(), ' ');
  const Text inner = credit.substr(1, 24);
  EXPECT_NE(inner.front(), ' ');
  EXPECT_NE(inner.back(), ' ');
  for (char ch : inner) {
    EXPECT_GE(static_cast<unsigned char>(ch), 32);
    EXPECT_LE(static_cast<unsigned char>(ch), 126);
  }
  for (int col = 27; col <= 52; ++col) EXPECT_EQ(attr_at(24, col), test::kWhiteOnBlack) << col;
  EXPECT_EQ(console_char_at(24, 26), 176);
  EXPECT_EQ(console_char_at(24, 53), 176);
}

TEST_F(TitleScreen, MatchesGoldenScreen) {
  show_title_screen();
  test::expect_golden_screen(console_screen(), "title_screen");
}

TEST_F(TitleScreen, DrawnAgainOverAnythingGivesTheSamePicture) {
  show_title_screen();
  const ScreenBuffer first = console_screen();
  scribble();
  show_title_screen();
  test::expect_same_screen(first, console_screen(), "second title screen");
  console_present();
  test::expect_same_screen(first, platform.screen(), "presented title screen");
}

}  // namespace
