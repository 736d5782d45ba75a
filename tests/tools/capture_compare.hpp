// Reading back what a terminal shows: the text of `tmux capture-pane -p -e -N`
// parsed into cells, and compared with the screen the game meant to show.
#pragma once

#include <string>
#include <vector>

#include "console/console.hpp"

namespace tools {

struct CapturedCell {
  char32_t glyph = U' ';
  int fg = -1;  // palette index, -1 for the terminal's default
  int bg = -1;
  bool bold = false;
  bool blink = false;
};

using Capture = std::vector<std::vector<CapturedCell>>;

Capture parse_capture(const std::string& text);

// The colours a capture shows: the PC's in the xterm 256-colour palette, the
// eight ANSI colours with bold for the bright ones, or the sixteen ANSI
// colours (90-97 for the bright ones, as the Windows console's are drawn by
// wine into a terminal).
enum class Palette { kXterm256, kAnsi, kSixteen };

// Every difference between `expected` and the top-left 80x25 of the capture,
// one readable line each (empty when they agree). Glyphs and backgrounds are
// compared in every cell, foreground and bold where a glyph shows; a
// blinking cell may show its glyph or be blank (its off phase), all of them
// alike, and no cell may carry the terminal's blink attribute;
// erased cells that tmux leaves out at a line's end count as blanks.
// With `window` (the terminal window's size) the screen is looked for in its
// middle, and every cell around it must be blank on black; without, at the
// top left.
struct WindowSize {
  int cols = 0;
  int rows = 0;
};
std::vector<std::string> compare_capture(const ScreenBuffer& expected, const Capture& capture,
                                         Palette palette, const WindowSize* window);

// Shared command line of the tools: with no arguments print the screen in the
// golden format (support/golden.hpp); with
// "--compare FILE [--ansi | --sixteen] [--outside COLSxROWS]" compare a capture file with
// it (--outside: a window of that size, the screen in its middle).
int screen_tool_main(const ScreenBuffer& screen, int argc, char** argv);

}  // namespace tools
