// The race game: race screen, betting round, race and payout.
#pragma once

#include "console/console.hpp"
#include "game/draw.hpp"
#include "game/input.hpp"
#include "game/state.hpp"

void draw_race_screen();
void reset_track();
void betting_round();
void show_message_box(const Text& line1, const Text& line2, const Text& line3);
void run_race();
void move_horse(int h);
void settle_race();
