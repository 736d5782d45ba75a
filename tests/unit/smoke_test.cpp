#include "support/headless_game.hpp"

namespace {

using test::HeadlessGame;

// Whatever the screen showed before (every cell another character in
// another colour, the colour set to yellow on blue), the set-up leaves every
// one of the 2000 cells a light grey blank on black, the cursor home, light
// grey on black the colour for what is printed next, and shows that screen.
TEST_F(HeadlessGame, SetupClearsToLightGreyOnBlack) {
  for (int row = 1; row <= kScreenRows; ++row) {
    console_set_colour(1 + (row % 15), row % 8);
    for (int col = 1; col <= kScreenCols; ++col) {
      if (row == kScreenRows && col == kScreenCols) break;  // printing there would scroll
      console_locate(row, col);
      console_print(Text(1, static_cast<char>('A' + (row + col) % 26)));
    }
  }
  console_set_colour(30, 1);
  console_present();
  ASSERT_NE(platform.screen().at(2, 3), (Cell{32, 7}));

  game_setup();
  console_present();
  int wrong = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      if (!(console_screen().at(row, col) == Cell{32, 7})) ++wrong;
      if (!(platform.screen().at(row, col) == Cell{32, 7})) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "cells that are not a light grey blank on black";
  EXPECT_EQ(console_cursor().row, 1);
  EXPECT_EQ(console_cursor().col, 1);
  EXPECT_EQ(console_attribute(), 7);
  console_print("x");
  EXPECT_EQ(console_screen().at(1, 1), (Cell{'x', 7}));

  EXPECT_EQ(game.horse[2].horse_label,
            "\xb2"
            "2\xb2");
  EXPECT_EQ(game.PayoutMin[80], 200);
  EXPECT_EQ(game.PayoutMax[120], 3);
}

}  // namespace
