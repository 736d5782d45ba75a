// Small helpers of the game's drawing, shared by the race screen, the
// betting round, the payout, the menu and the instructions.
#pragma once

#include "console/console.hpp"

// Prints text at row, col in the current colours.
inline void print_at(int row, int col, const Text& text) {
  console_locate(row, col);
  console_print(text);
}

// A row of the pair table (rows 15 to 24, and the header row 14), its cell
// borders with the cells blank: TOETS, KOPPEL, INZET and UITBET. between them.
inline const Text kPairRowFrame = "|     |           |       |       |";
