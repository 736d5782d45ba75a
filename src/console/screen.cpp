// The text screen, the cursor and the printing rules, and the present that
// shows them.
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/port.hpp"

namespace {

console_detail::ScreenState& scr() {
  static console_detail::ScreenState state;
  return state;
}

void check_range(long long v, long long lo, long long hi, const char* what) {
  if (v < lo || v > hi) {
    console_fault(std::string(what) + " " + std::to_string(v) + " outside " + std::to_string(lo) +
                  ".." + std::to_string(hi));
  }
}

void check_text(const Text& t) {
  if (t.size() > static_cast<std::size_t>(kMaxTextLength)) {
    console_fault("text of " + std::to_string(t.size()) + " characters is too long");
  }
}

// Something new to show: the next present shows it, and a poll of the keys
// after it does not wait.
void touch() {
  scr().dirty = true;
  console_detail::note_wait();
}

// Rows 1-24 move up one row; row 24 fills with blanks in the current colour.
void scroll_window() {
  ScreenBuffer& s = scr().screen;
  for (int row = 1; row < 24; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) s.at(row, col) = s.at(row + 1, col);
  }
  for (int col = 1; col <= kScreenCols; ++col) s.at(24, col) = Cell{32, scr().attr};
}

}  // namespace

namespace console_detail {

ScreenState& screen_state() {
  return scr();
}

void screen_reset() {
  scr() = ScreenState{};
}

void next_line() {
  CursorState& c = scr().cursor;
  c.col = 1;
  if (c.row <= 23) {
    ++c.row;
  } else {
    scroll_window();
    c.row = 24;
  }
}

}  // namespace console_detail

const ScreenBuffer& console_screen() {
  return scr().screen;
}
const CursorState& console_cursor() {
  return scr().cursor;
}
std::uint8_t console_attribute() {
  return scr().attr;
}

void console_present() {
  console_detail::ScreenState& s = scr();
  if (s.dirty) {
    console_detail::platform().present(s.screen, s.cursor);
    s.dirty = false;
  }
  // After the screen they belong to.
  console_detail::announcements_send();
}

void console_text_mode() {
  // The terminal or window is the text mode; nothing to switch. The cursor
  // shape at start is kept for console_shutdown by the platform.
  touch();
}

void console_set_colour(int fg, int bg) {
  check_range(fg, 0, 31, "foreground colour");
  check_range(bg, 0, 15, "background colour");
  scr().attr = static_cast<std::uint8_t>((fg & 15) | ((bg & 7) << 4) | (fg >= 16 ? 0x80 : 0));
}

void console_clear() {
  console_detail::ScreenState& s = scr();
  s.screen.cells.fill(Cell{32, s.attr});
  s.cursor.row = 1;
  s.cursor.col = 1;
  touch();
}

void console_locate(int row, int col) {
  check_range(row, 1, kScreenRows, "row");
  check_range(col, 1, kScreenCols, "column");
  CursorState& c = scr().cursor;
  c.row = row;
  c.col = col;
  c.visible = false;
  touch();
}

void console_print(const Text& text) {
  check_text(text);
  if (text.empty()) return;
  console_detail::ScreenState& s = scr();
  // Fit test: a text that would run past column 80 starts on a new line.
  if (static_cast<std::size_t>(s.cursor.col - 1) + text.size() > kScreenCols) {
    console_detail::next_line();
  }
  for (char ch : text) {
    s.screen.at(s.cursor.row, s.cursor.col) = Cell{static_cast<std::uint8_t>(ch), s.attr};
    if (++s.cursor.col > kScreenCols) console_detail::next_line();
  }
  touch();
}

void console_newline() {
  console_detail::next_line();
  touch();
}

int console_char_at(int row, int col) {
  check_range(row, 1, kScreenRows, "row");
  check_range(col, 1, kScreenCols, "column");
  return scr().screen.at(row, col).ch;
}
