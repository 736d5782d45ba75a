// Placeholder: the title screen lands with its own change.
#include "console/console.hpp"
#include "shell/shell.hpp"

void show_title_screen() {
  draw_frame_screen();
  draw_title_banner();
  draw_credit_line();
}
void draw_frame_screen() {
  console_set_colour(15, 1);
  console_clear();
}
void draw_title_banner() {}
void draw_credit_line() { console_set_colour(15, 0); }
