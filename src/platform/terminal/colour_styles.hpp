// The PC's cell attributes as curses styles: colour pairs made as they are
// first needed (fixed xterm-256 indexes, or the eight ANSI colours with bold
// for the bright ones, colours.hpp), reverse video and bold where the
// terminal has no colours. Blinking is the adapter's: it redraws the cells.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

class ColourStyles {
 public:
  struct Style {
    unsigned attrs = 0;  // curses attributes (A_BOLD, A_REVERSE)
    short pair = 0;      // curses colour pair
  };

  // Starts curses' colours where the terminal has them; called once curses
  // has the terminal.
  void start();
  // Whether bright colours are shown as bold (no 256 colours).
  bool uses_bold() const { return mode_ != Mode::kXterm256; }
  // The style of a PC attribute byte.
  const Style& style_of(std::uint8_t attr);

 private:
  short pair_for(int fg, int bg);

  enum class Mode { kNone, kAnsi, kXterm256 } mode_ = Mode::kNone;
  std::array<std::optional<Style>, 256> styles_{};
  std::array<short, 256> pairs_{};  // by (fg, bg) key; -1 = not made yet
  short next_pair_ = 1;
};

}  // namespace platform
