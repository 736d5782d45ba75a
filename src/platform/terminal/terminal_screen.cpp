// The terminal's curses screen: the presented cells drawn where they
// changed (with the blink in the renderer's phase, the repaints bold glyphs
// need, the cursor), centred in a larger window, and the size notice in
// place of them in a smaller one.
#include <cstdint>
#include <string>
#include <utility>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/cp437.hpp"
#include "platform/render/cell_renderer.hpp"
#include "platform/system_clock.hpp"
#include "platform/terminal/eight_bit.hpp"
#include "platform/terminal/overstrike.hpp"
#include "platform/terminal/size_notice.hpp"
#include "platform/terminal/terminal.hpp"

namespace platform {

void Terminal::present(const ScreenBuffer& screen, const CursorState& cursor) {
  last_ = screen;
  last_cursor_ = cursor;
  have_screen_ = true;
  if (!open_) return;
  service_signals();
  render();
}

void Terminal::render() {
  if (!have_screen_) return;
  if (rows_ < kScreenRows || cols_ < kScreenCols) {
    if (!notice_shown_) draw_notice();
    return;
  }
  if (notice_shown_ || !shadow_valid_) {
    werase(stdscr);
    clearok(curscr, TRUE);
    notice_shown_ = false;
    shadow_valid_ = false;
  } else if (styles_.uses_bold() && changed_cells() >= kScreenRows * kScreenCols / 2) {
    // A new screen where bright colours are bold: some terminals (xterm
    // with eight colours) leave a pixel of a bold glyph behind when the cell
    // is drawn over; a whole repaint leaves none.
    clearok(curscr, TRUE);
  }
  draw_cells();
  const bool visible = last_cursor_.visible;
  if (visible) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, last_cursor_.row - 1 + row_offset_, last_cursor_.col - 1 + col_offset_);
  } else {
    leaveok(stdscr, TRUE);
  }
  if (cursor_shown_ != (visible ? 1 : 0)) {
    curs_set(visible ? 1 : 0);
    cursor_shown_ = visible ? 1 : 0;
  }
  wnoutrefresh(stdscr);
  doupdate();
  protocol_.ask();
  // What came during the start-up round, now that the game's screen is up
  // (a push of the protocol's flags belongs to this screen).
  if (!startup_input_.empty()) decode(std::exchange(startup_input_, {}));
}

int Terminal::changed_cells() const {
  int changed = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      if (!(last_.at(row, col) == shadow_.at(row, col))) ++changed;
    }
  }
  return changed;
}

void Terminal::draw_cells() {
  WINDOW* w = stdscr;
  // Blinking is drawn here, at the PC's rate and in the window's phase: in
  // its off phase a blinking cell shows its background only. Terminals that
  // ignore SGR 5 blink the same as those that do not.
  const std::int64_t now = now_ns();
  const bool blink_on = render::phase_at(now).blink_on;
  blinking_ = false;
  ScreenBuffer next = last_;
  for (Cell& cell : next.cells) {
    if (!attr_blink(cell.attr)) continue;
    // The renderer's rule: only a blinking glyph asks for the next turn.
    blinking_ = blinking_ || render::blink_shows(cell);
    if (!blink_on) cell.ch = ' ';
  }
  // Where bright is bold, a bold glyph drawn over leaves a pixel in the cell
  // to its right: those rows are written again whole (overstrike.hpp).
  if (shadow_valid_ && styles_.uses_bold()) {
    const auto bold = [this](std::uint8_t attr) {
      return (styles_.style_of(attr).attrs & A_BOLD) != 0;
    };
    for (int row : overstruck_rows(shadow_, next, bold)) wredrawln(w, row - 1 + row_offset_, 1);
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = next.at(row, col);
      Cell& shown = shadow_.at(row, col);
      if (shadow_valid_ && shown == cell) continue;
      shown = cell;
      const ColourStyles::Style& s = styles_.style_of(cell.attr);
      // The bottom-right cell of the window cannot take the cursor past it:
      // insert there instead of adding (adding would report ERR).
      const int y = row - 1 + row_offset_;
      const int x = col - 1 + col_offset_;
      const bool last = y == rows_ - 1 && x == cols_ - 1;
      if (eight_bit_) {
        const EightBitGlyph& g = charset_.glyphs[cell.ch];
        const chtype ch = (g.line != 0 ? NCURSES_ACS(g.line) : static_cast<chtype>(g.byte)) |
                          s.attrs | (g.reverse ? A_REVERSE : 0) | COLOR_PAIR(s.pair);
        last ? mvwinsch(w, y, x, ch) : mvwaddch(w, y, x, ch);
        continue;
      }
      wchar_t glyph[2] = {static_cast<wchar_t>(kCp437ToUnicode[cell.ch]), L'\0'};
      cchar_t cc;
      setcchar(&cc, glyph, s.attrs, s.pair, nullptr);
      if (last) {
        mvwins_wch(w, y, x, &cc);
      } else {
        mvwadd_wch(w, y, x, &cc);
      }
    }
  }
  shadow_valid_ = true;
  if (blinking_) next_blink_ns_ = render::next_period(now, render::kBlinkFrames);
}

bool Terminal::blink_due() const {
  return open_ && have_screen_ && blinking_ && !notice_shown_ && monotonic_ns() >= next_blink_ns_;
}

void Terminal::draw_notice() {
  // In place of the screen, until the terminal is large enough again; the
  // game waits meanwhile (display_available). Each sentence starts a line,
  // words wrap to the terminal's width, and a size never breaks apart.
  werase(stdscr);
  int row = 0;
  for (const std::wstring& line : size_notice_lines(real_size_.cols, real_size_.rows)) {
    if (row >= rows_) break;
    if (eight_bit_) {
      mvwaddnstr(stdscr, row++, 0, eight_bit_text(line, charset_).c_str(), cols_);
    } else {
      mvwaddnwstr(stdscr, row++, 0, line.c_str(), cols_);
    }
  }
  leaveok(stdscr, TRUE);
  if (cursor_shown_ != 0) {
    curs_set(0);
    cursor_shown_ = 0;
  }
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  notice_shown_ = true;
  shadow_valid_ = false;
}

}  // namespace platform
