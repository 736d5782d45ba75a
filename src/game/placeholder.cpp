// Placeholder: the race game lands with its own change.
#include "game/game.hpp"

void draw_race_screen() {}
void reset_track() {}
void betting_round() { game.quit_flag = 1; }
void show_message_box(const Text&, const Text&, const Text&) {}
void run_race() {}
void move_horse(int) {}
void settle_race() {}
