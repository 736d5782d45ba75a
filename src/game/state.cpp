#include "game/state.hpp"

GameState game;

namespace {

struct HorseLook {
  unsigned char shade;
  std::int16_t colour;
};

// Odd horses wear the light shade, even horses the dark one.
constexpr std::array<HorseLook, 5> kHorseLooks = {{
    {176, 2},   // green
    {178, 14},  // yellow
    {176, 13},  // light magenta
    {178, 4},   // red
    {176, 11},  // light cyan
}};

// Payout range per guilder by combined form 80..120: the weaker the pair,
// the higher the payout.
constexpr std::array<std::int16_t, 41> kPayoutMin = {
    200, 200, 100, 100, 50, 50, 40, 40, 40, 30, 30, 20, 20, 20, 15, 15, 15, 10, 10, 8, 8,
    8,   7,   6,   6,   5,  4,  4,  4,  4,  4,  3,  3,  3,  3,  3,  2,  2,  2,  2,  2};
constexpr std::array<std::int16_t, 41> kPayoutMax = {
    200, 200, 200, 200, 150, 150, 100, 100, 100, 80, 80, 50, 50, 50, 30, 30, 30, 15, 15, 12, 12,
    9,   8,   7,   7,   6,   5,   5,   5,   5,   5,  4,  4,  4,  4,  4,  3,  3,  3,  3,  3};

}  // namespace

void game_setup() {
  console_text_mode();
  console_set_colour(7, 0);
  console_clear();
  for (int h = 1; h <= 5; ++h) {
    const HorseLook& look = kHorseLooks[h - 1];
    const char shade = static_cast<char>(look.shade);
    game.horse[h].horse_label = Text{shade, static_cast<char>('0' + h), shade};
    game.horse[h].horse_colour = look.colour;
  }
  for (int s = kFormMin; s <= kFormMax; ++s) {
    game.PayoutMin[s] = kPayoutMin[s - kFormMin];
    game.PayoutMax[s] = kPayoutMax[s - kFormMin];
  }
  random_seed_from_clock();
}
