/*
 * Translates PC attribute bytes into curses styles, caching at two levels. start() picks the
 * colour mode, style_of() builds a style once per attribute, and pair_for() allocates the curses
 * pair behind it. start() must run before the first style_of(), because cached styles are not
 * rebuilt when the mode changes.
 */
#include "platform/terminal/colour_styles.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/console.hpp"
#include "platform/terminal/colours.hpp"

namespace platform {

void ColourStyles::start() {
  if (!has_colors()) return;
  start_color();
  mode_ = COLORS >= 256 ? Mode::kXterm256 : Mode::kAnsi;
  // Pair 0 is a valid pair, so the zero-filled array cannot mean "not made yet".
  pairs_.fill(-1);
  if (mode_ == Mode::kAnsi) {
    // Eight by eight combinations need 64 pairs; such terminals offer 64
    // including pair 0, so pair 0 becomes light grey on black.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    pairs_[terminal_colours::vga_to_ansi(7) * 8 + terminal_colours::vga_to_ansi(0)] = 0;
  }
}

short ColourStyles::pair_for(int fg, int bg) {
  using namespace terminal_colours;
  int cfg = 0;
  int cbg = 0;
  if (mode_ == Mode::kXterm256) {
    cfg = vga_to_xterm256(fg);
    cbg = vga_to_xterm256(bg);
  } else {
    cfg = vga_to_ansi(fg);
    cbg = vga_to_ansi(bg);
  }
  // With ANSI colours, bright and dark foregrounds share a pair, which saves pairs: 12 on 1 and 4
  // on 1 both give key 1 * 8 + 4 = 12. With 256 colours they stay apart, as keys 97 and 33.
  const int key = mode_ == Mode::kXterm256 ? fg * 8 + bg : cfg * 8 + cbg;
  if (pairs_[key] >= 0) return pairs_[key];
  if (next_pair_ >= COLOR_PAIRS) return 0;  // out of pairs: the default colours
  const short pair = next_pair_++;
  init_pair(pair, static_cast<short>(cfg), static_cast<short>(cbg));
  pairs_[key] = pair;
  return pair;
}

const ColourStyles::Style& ColourStyles::style_of(std::uint8_t attr) {
  std::optional<Style>& cached = styles_[attr];
  if (cached) return *cached;
  const int fg = attr_foreground(attr);
  const int bg = attr_background(attr);
  Style s;
  switch (mode_) {
    case Mode::kXterm256:
      s.pair = pair_for(fg, bg);
      break;
    case Mode::kAnsi:
      s.pair = pair_for(fg, bg);
      if (terminal_colours::vga_is_bright(fg)) s.attrs |= A_BOLD;
      break;
    case Mode::kNone:
      if (bg != 0) s.attrs |= A_REVERSE;
      if (terminal_colours::vga_is_bright(fg)) s.attrs |= A_BOLD;
      break;
  }
  cached = s;
  return *cached;
}

}  // namespace platform
