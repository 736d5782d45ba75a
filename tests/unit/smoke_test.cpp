/*
 * Runs the game's setup once on a headless console, then spot-checks opposite screen corners, a
 * horse label and two payout bounds.
 */
#include "support/headless_game.hpp"

namespace {

using test::HeadlessGame;

TEST_F(HeadlessGame, SetupClearsToLightGreyOnBlack) {
  game_setup();
  EXPECT_EQ(console_screen().at(1, 1), (Cell{32, 7}));
  EXPECT_EQ(console_screen().at(25, 80), (Cell{32, 7}));
  // The label is split because a hex escape takes every hex digit after it: "\xb22" would be one
  // escape.
  EXPECT_EQ(game.horse[2].horse_label,
            "\xb2"
            "2\xb2");
  EXPECT_EQ(game.PayoutMin[80], 200);
  EXPECT_EQ(game.PayoutMax[120], 3);
}

}  // namespace
