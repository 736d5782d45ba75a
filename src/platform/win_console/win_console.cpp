#include "platform/win_console/win_console.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "console/cp437.hpp"
#include "platform/render/cell_renderer.hpp"
#include "platform/system_clock.hpp"
#include "platform/terminal/size_notice.hpp"
#include "platform/win_console/console_keys.hpp"

namespace platform {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// The last stretch of an exact wait, slept without watching the input: the
// console's wait counts whole milliseconds, and wakes a little late.
constexpr std::int64_t kLastStretchNs = 4 * kNsPerMs;
// How often the window's size is looked at while the notice shows.
constexpr std::int64_t kNoticeLookNs = 250 * kNsPerMs;
// The PC's underline cursor: two scan lines of the cell's sixteen.
constexpr DWORD kCursorPercent = 13;
// Blinking is the attribute's bit 7; the console's own bit 7 is a bright
// background, which the PC's text mode does not show while it blinks.
constexpr std::uint8_t kBlinkBit = 0x80;

// The console a Ctrl+Break or the closing of the console window gives back.
WinConsole* g_console = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  if (g_console != nullptr) g_console->shutdown();
  // Ctrl+Break (and Ctrl+C from another program) as the interrupt it is in
  // a terminal, 128 + 2; the console window closed, a log-off or a shut-down
  // as a hang-up, 128 + 1.
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  std::_Exit(interrupt ? 130 : 129);
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

}  // namespace

WinConsole::WinConsole() = default;

WinConsole::~WinConsole() {
  shutdown();
}

bool WinConsole::open(std::string& error) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!is_console(in)) {
    error =
        "the console game needs a console, and standard input is none (it is redirected): "
        "--window plays in a window";
    return false;
  }
  if (!is_console(out)) {
    error =
        "the console game needs a console, and standard output is none "
        "(it is redirected to a file or a pipe): --window plays in a window";
    return false;
  }
  DWORD in_mode = 0;
  GetConsoleMode(in, &in_mode);
  HANDLE own =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (own == INVALID_HANDLE_VALUE || !SetConsoleActiveScreenBuffer(own)) {
    if (own != INVALID_HANDLE_VALUE) CloseHandle(own);
    error = "the console refused a screen buffer for the game";
    return false;
  }
  in_ = in;
  saved_ = out;
  CONSOLE_CURSOR_INFO cursor{};
  saved_cursor_ok_ = GetConsoleCursorInfo(out, &cursor) != 0;
  saved_cursor_size_ = cursor.dwSize;
  saved_cursor_visible_ = cursor.bVisible != 0;
  out_ = own;
  saved_in_mode_ = in_mode;
  g_console = this;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  // Keys as they are pressed, Ctrl+C among them (a key of the game's), and
  // the window's size changes; no line editing, echo, mouse or quick edit.
  SetConsoleMode(in_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  open_ = true;
  read_size();
  return true;
}

void WinConsole::read_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out_, &info)) return;
  const int cols = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  // A new size: the whole buffer blank, then the screen or the notice.
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(out_, L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(out_, 0x07, cells, COORD{0, 0}, &written);
  draw();
}

bool WinConsole::display_available() {
  return cols_ >= kScreenCols && rows_ >= kScreenRows;
}

void WinConsole::present(const ScreenBuffer& screen, const CursorState& cursor) {
  screen_ = screen;
  cursor_ = cursor;
  have_screen_ = true;
  draw();
}

void WinConsole::draw() {
  if (!open_) return;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out_, &info)) return;
  const SHORT left = info.srWindow.Left;
  const SHORT top = info.srWindow.Top;
  CONSOLE_CURSOR_INFO hidden{kCursorPercent, FALSE};
  if (!display_available()) {
    // In place of the screen, until the window is large enough again.
    SetConsoleCursorInfo(out_, &hidden);
    SHORT row = 0;
    for (const std::wstring& line : size_notice_lines(cols_, rows_)) {
      if (row >= rows_) break;
      std::wstring shown = line.substr(0, static_cast<std::size_t>(cols_));
      shown.resize(static_cast<std::size_t>(cols_), L' ');
      DWORD written = 0;
      WriteConsoleOutputCharacterW(out_, shown.c_str(), static_cast<DWORD>(shown.size()),
                                   COORD{left, static_cast<SHORT>(top + row)}, &written);
      ++row;
    }
    notice_shown_ = true;
    blinking_ = false;
    return;
  }
  if (notice_shown_) {
    notice_shown_ = false;
    cols_ = rows_ = 0;  // blanks the notice
    read_size();
    return;
  }
  if (!have_screen_) return;
  // The PC's screen in the middle of the window.
  const SHORT x0 = static_cast<SHORT>(left + (cols_ - kScreenCols) / 2);
  const SHORT y0 = static_cast<SHORT>(top + (rows_ - kScreenRows) / 2);
  const std::int64_t now = now_ns();
  const bool blink_on = render::phase_at(now).blink_on;
  blinking_ = false;
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(kScreenCols * kScreenRows));
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = screen_.at(row, col);
      CHAR_INFO& c = cells[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
      std::uint8_t ch = cell.ch;
      if (render::blink_shows(cell)) {
        blinking_ = true;
        if (!blink_on) ch = ' ';
      }
      c.Char.UnicodeChar = static_cast<WCHAR>(kCp437ToUnicode[ch]);
      c.Attributes = static_cast<WORD>(cell.attr & ~kBlinkBit);
    }
  }
  SMALL_RECT to{x0, y0, static_cast<SHORT>(x0 + kScreenCols - 1),
                static_cast<SHORT>(y0 + kScreenRows - 1)};
  WriteConsoleOutputW(out_, cells.data(), COORD{kScreenCols, kScreenRows}, COORD{0, 0}, &to);
  if (cursor_.visible) {
    SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(x0 + cursor_.col - 1),
                                         static_cast<SHORT>(y0 + cursor_.row - 1)});
    CONSOLE_CURSOR_INFO shown{kCursorPercent, TRUE};
    SetConsoleCursorInfo(out_, &shown);
  } else {
    SetConsoleCursorInfo(out_, &hidden);
  }
  if (blinking_) next_blink_ns_ = render::next_period(now, render::kBlinkFrames);
}

void WinConsole::take_keys() {
  if (!open_) return;
  INPUT_RECORD records[64];
  DWORD pending = 0;
  while (GetNumberOfConsoleInputEvents(in_, &pending) && pending > 0) {
    DWORD got = 0;
    if (!ReadConsoleInputW(in_, records, std::min<DWORD>(pending, 64), &got) || got == 0) break;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        read_size();
        continue;
      }
      if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) continue;
      const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
      const DWORD state = k.dwControlKeyState;
      win_console::KeyEvent key;
      key.virtual_key = k.wVirtualKeyCode;
      key.character = static_cast<char32_t>(k.uChar.UnicodeChar);
      key.shift = (state & SHIFT_PRESSED) != 0;
      key.ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
      key.alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
      key.alt_gr = (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0;
      const auto text = win_console::key_text(key);
      if (!text) continue;
      for (WORD n = 0; n < std::max<WORD>(k.wRepeatCount, 1); ++n) type_key(*text);
    }
  }
  // A window resized without an event (the console's own size changes only
  // report the buffer's).
  read_size();
}

void WinConsole::wait_until(std::int64_t t_ns, bool exact) {
  std::int64_t until = t_ns;
  if (blinking_ && !notice_shown_) until = std::min(until, next_blink_ns_);
  // The console reports a new size of the buffer, not always one of the
  // window: behind the notice the size is looked at four times a second.
  if (notice_shown_) until = std::min(until, now_ns() + kNoticeLookNs);
  if (until != kNoDeadline) {
    const std::int64_t remaining = until - now_ns();
    if (remaining <= 0) {
      // A blink change due: draw it.
      if (blinking_) draw();
      return;
    }
    const std::int64_t last = exact ? kLastStretchNs : kNsPerMs;
    if (remaining < last) {
      sleep_until_monotonic(until);
      if (blinking_ && now_ns() >= next_blink_ns_) draw();
      return;
    }
    const std::int64_t ms =
        exact ? (remaining - last) / kNsPerMs + 1 : (remaining + kNsPerMs - 1) / kNsPerMs;
    WaitForSingleObject(in_, static_cast<DWORD>(std::min<std::int64_t>(ms, 1'000'000)));
  } else {
    WaitForSingleObject(in_, INFINITE);
  }
  if (blinking_ && now_ns() >= next_blink_ns_) draw();
}

void WinConsole::sleep_until(std::int64_t t_ns) {
  while (open_) {
    take_keys();
    if (now_ns() >= t_ns || !display_available()) return;
    wait_until(t_ns, true);
  }
}

void WinConsole::wait_input(std::int64_t t_ns) {
  const bool was_available = display_available();
  const std::uint64_t typed = keys_typed();
  while (open_) {
    take_keys();
    if (keys_typed() != typed || now_ns() >= t_ns || display_available() != was_available) return;
    wait_until(t_ns, false);
  }
}

std::int64_t WinConsole::now_ns() {
  return monotonic_ns();
}

std::int64_t WinConsole::time_of_day_ns() {
  return local_time_of_day_ns();
}

void WinConsole::shutdown() {
  if (!open_) return;
  open_ = false;
  // The console as it was: its own screen buffer (text, colours, cursor)
  // shown again, its input mode back.
  SetConsoleActiveScreenBuffer(saved_);
  // (Wine's console keeps one cursor for every buffer.)
  if (saved_cursor_ok_) {
    const CONSOLE_CURSOR_INFO cursor{saved_cursor_size_, saved_cursor_visible_ ? TRUE : FALSE};
    SetConsoleCursorInfo(saved_, &cursor);
  }
  SetConsoleMode(in_, saved_in_mode_);
  CloseHandle(out_);
  out_ = nullptr;
  g_console = nullptr;
}

}  // namespace platform
