// The race screen as drawn at the start of a game, checked cell by cell
// against the layout drawing and the colours of its regions.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "game_support.hpp"
#include "support/golden.hpp"

namespace {

using test::RaceScreenGame;

// The screen after draw_race_screen and the first reset_track, rows 1 to 24
// (row 25 is blank), as drawn in the game's layout sheet. Rows 22 and 23 of
// the title box carry our year and credit lines.
const std::vector<std::string> kDrawing = {
    R"(═══╤═══════════════════════════════════════════════════════════════════════╤═══)",
    R"(   │.......................................................................│)",
    R"(░1░│.......................................................................│)",
    R"(   │.......................................................................│)",
    R"(▓2▓│.......................................................................│)",
    R"(   │.......................................................................│)",
    R"(░3░│.......................................................................│)",
    R"(   │.......................................................................│)",
    R"(▓4▓│.......................................................................│)",
    R"(   │.......................................................................│)",
    R"(░5░│.......................................................................│)",
    R"(   │.......................................................................│)",
    R"(═══╧═══════════════════════════════════════════════════════════════════════╧═══)",
    R"(|TOETS|   KOPPEL  | INZET |UITBET.|    ╔══════════════════════════════════════╗)",
    R"(|  A  |   1 - 2   |       |       |    ║                                      ║)",
    R"(|  B  |   1 - 3   |       |       |    ║       KAPITAAL.......:       0       ║)",
    R"(|  C  |   1 - 4   |       |       |    ║                                      ║)",
    R"(|  D  |   1 - 5   |       |       |    ╚══════════════════════════════════════╝)",
    R"(|  E  |   2 - 3   |       |       |)",
    R"(|  F  |   2 - 4   |       |       |    ╔═════════════════╗  ╔═════════════════╗)",
    R"(|  G  |   2 - 5   |       |       |    ║                 ║  ║  Glimbortuvaks  ║)",
    R"(|  H  |   3 - 4   |       |       |    ║                 ║  ║      2026       ║)",
    R"(|  I  |   3 - 5   |       |       |    ║                 ║  ║  Paardenrennen  ║)",
    R"(|  J  |   4 - 5   |       |       |    ╚═════════════════╝  ╚═════════════════╝)",
};

// Code page 437 codes of a UTF-8 line, one per glyph.
std::vector<std::uint8_t> cp437_codes(const std::string& utf8) {
  const std::optional<std::string> text = utf8_to_cp437(utf8);
  EXPECT_TRUE(text.has_value()) << "no code page 437 glyphs for " << utf8;
  const std::string codes = text.value_or("");
  return std::vector<std::uint8_t>(codes.begin(), codes.end());
}

std::uint8_t attr(int fg, int bg) {
  return static_cast<std::uint8_t>(fg | (bg << 4));
}

// The colour of a cell by the regions of the layout: track, pair table,
// capital box, message box, title box; everything else blank on black as the
// screen was cleared (white on black).
std::uint8_t region_attr(int row, int col, std::uint8_t ch) {
  constexpr int kHorseColour[6] = {0, 2, 14, 13, 4, 11};
  if (row <= 13 && col <= 79) {
    if (ch == '.') return attr(7, 0);
    if (col <= 3 && row % 2 == 1 && row >= 3 && row <= 11)
      return attr(kHorseColour[(row - 1) / 2], 0);
    return attr(15, 0);
  }
  if (row >= 14 && row <= 24 && col <= 35) {
    const bool bar = col == 1 || col == 7 || col == 19 || col == 27 || col == 35;
    if (bar) return attr(15, 4);
    if (row == 14) return attr(0, 7);
    if (col >= 8 && col <= 18) return attr(14, 4);
    return attr(15, 4);
  }
  if (row >= 14 && row <= 18 && col >= 40 && col <= 79) return attr(15, 1);
  if (row >= 20 && row <= 24 && col >= 40 && col <= 58) return attr(0, 7);
  if (row >= 20 && row <= 24 && col >= 61 && col <= 79) return attr(15, 6);
  return attr(15, 0);
}

ScreenBuffer screen_from_drawing() {
  ScreenBuffer s;
  s.cells.fill(Cell{32, attr(15, 0)});
  for (int row = 1; row <= 24; ++row) {
    const std::vector<std::uint8_t> codes = cp437_codes(kDrawing[row - 1]);
    EXPECT_LE(codes.size(), 79u) << "row " << row << " reaches column 80";
    for (std::size_t i = 0; i < codes.size(); ++i) s.at(row, static_cast<int>(i) + 1).ch = codes[i];
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      s.at(row, col).attr = region_attr(row, col, s.at(row, col).ch);
    }
  }
  return s;
}

TEST_F(RaceScreenGame, StartScreenMatchesGolden) {
  test::expect_golden_screen(console_screen(), "race_screen_start");
}

// The golden file itself must be the layout drawing in the region colours,
// not whatever the game happened to draw.
TEST(RaceScreenGolden, GoldenIsTheLayoutDrawing) {
  std::ifstream file(std::string(GLIM_GOLDEN_DIR) + "/race_screen_start.txt");
  ASSERT_TRUE(file);
  std::stringstream golden;
  golden << file.rdbuf();
  EXPECT_EQ(golden.str(), test::screen_to_golden(screen_from_drawing()));
}

TEST_F(RaceScreenGame, StartScreenMatchesTheDrawingCellByCell) {
  const ScreenBuffer want = screen_from_drawing();
  int differences = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      if (console_screen().at(row, col) != want.at(row, col) && ++differences <= 10) {
        ADD_FAILURE() << "row " << row << ", column " << col << ": got code "
                      << int(console_screen().at(row, col).ch) << " attr "
                      << int(console_screen().at(row, col).attr) << ", want code "
                      << int(want.at(row, col).ch) << " attr " << int(want.at(row, col).attr);
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST_F(RaceScreenGame, PairTableUsesPlainBarsAndTrackBoxDrawingLines) {
  for (int row = 14; row <= 24; ++row) {
    for (int col : {1, 7, 19, 27, 35})
      EXPECT_EQ(console_char_at(row, col), 124) << row << "," << col;
  }
  for (int row = 2; row <= 12; ++row) {
    EXPECT_EQ(console_char_at(row, 4), 179);
    EXPECT_EQ(console_char_at(row, 76), 179);
  }
}

// reset_track redraws rows 1..13 only: a race's trails go, everything below
// and column 80 stay as they were.
TEST_F(RaceScreenGame, ResetTrackWipesTheRaceAndTouchesNothingElse) {
  const ScreenBuffer start = console_screen();
  // A round's figures and a message below the track, a horse moved on it.
  console_set_colour(15, 4);
  console_locate(17, 22);
  console_print(format_using("###", 42));
  console_set_colour(15, 1);
  console_locate(16, 64);
  console_print(format_using("########", 58));
  show_message_box("een", "twee", "drie");
  console_set_colour(12, 2);
  console_locate(25, 1);
  console_print("onderste regel");
  for (int row = 1; row <= 13; ++row) {
    console_locate(row, 80);
    console_print("x");
  }
  console_set_colour(4, 0);
  console_locate(9, 40);
  console_print(game.horse[4].horse_label);
  console_locate(2, 10);
  console_print("   ");
  const ScreenBuffer before = console_screen();

  reset_track();

  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& want = (row <= 13 && col <= 79) ? start.at(row, col) : before.at(row, col);
      EXPECT_EQ(console_screen().at(row, col), want) << "row " << row << ", column " << col;
    }
  }
}

}  // namespace
