// The game's shared state and its fixed tables.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.hpp"

struct Horse {
  Text horse_label;               // shade block, digit, shade block
  std::int16_t horse_colour = 0;  // foreground on black
  std::int16_t horse_form = 0;    // 40..60, drawn every round
};

// A pair of horses i < j that a stake can be placed on.
struct Pair {
  int number;  // 1..10, also the row 14 + number of the pair table
  char key;    // 'A'..'J', the character of code 64 + number
  int i;
  int j;
  int pair_mask;  // 2^i + 2^j
};

inline constexpr std::array<Pair, 10> PairTable = {{
    {1, 'A', 1, 2, 6},
    {2, 'B', 1, 3, 10},
    {3, 'C', 1, 4, 18},
    {4, 'D', 1, 5, 34},
    {5, 'E', 2, 3, 12},
    {6, 'F', 2, 4, 20},
    {7, 'G', 2, 5, 36},
    {8, 'H', 3, 4, 24},
    {9, 'I', 3, 5, 40},
    {10, 'J', 4, 5, 48},
}};

inline constexpr int kFormMin = 80;   // lowest combined form of a pair
inline constexpr int kFormMax = 120;  // highest combined form of a pair

struct GameState {
  std::int32_t capital = 0;
  std::int16_t quit_flag = 0;  // 0 play on, 1 Esc, 2 capital spent
  std::int16_t menu_choice = 0;
  std::int16_t winning_pair_mask = 0;
  std::array<Horse, 6> horse{};                        // by horse number 1..5
  std::array<std::int16_t, 11> pair_stake{};           // by pair number 1..10
  std::array<std::int16_t, 49> pair_payout{};          // by pair mask
  std::array<std::int16_t, kFormMax + 1> PayoutMin{};  // by combined form 80..120
  std::array<std::int16_t, kFormMax + 1> PayoutMax{};
};

// The one game state of the run.
extern GameState game;

void game_setup();
