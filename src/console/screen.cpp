// The text screen, the cursor and the printing rules, and the key queue.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/keys.hpp"
#include "console/port.hpp"
#include "console/sound_driver.hpp"

namespace {

// Empty polls in a row before an empty poll starts to wait for input; the
// race polls up to five times between two delays and must never wait there.
constexpr int kPollsBeforeIdleWait = 8;

struct ConsoleState {
  platform::Platform* platform = nullptr;
  ScreenBuffer screen;
  CursorState cursor;
  std::uint8_t attr = 7;
  bool dirty = true;
  KeyBuffer keys;  // the PC's keyboard buffer: 15 keys
  int empty_polls = 0;
  // The keys the game says the screen takes, and the last offer the
  // platform heard of.
  std::vector<OfferedKey> offered;
  std::vector<OfferedKey> sent;
  // Sentences for the platform's next present.
  std::vector<Text> announced;
};

ConsoleState& con() {
  static ConsoleState state;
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

void touch() {
  con().dirty = true;
  con().empty_polls = 0;
}

// Rows 1-24 move up one row; row 24 fills with blanks in the current colour.
void scroll_window() {
  ScreenBuffer& s = con().screen;
  for (int row = 1; row < 24; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) s.at(row, col) = s.at(row + 1, col);
  }
  for (int col = 1; col <= kScreenCols; ++col) s.at(24, col) = Cell{32, con().attr};
}

void next_line() {
  CursorState& c = con().cursor;
  c.col = 1;
  if (c.row <= 23) {
    ++c.row;
  } else {
    scroll_window();
    c.row = 24;
  }
}

void collect() {
  con().platform->collect_keys(con().keys);
  // Keys collected so far were typed while the game showed; what comes
  // while it cannot be seen is dropped by the hold.
  console_detail::hold_while_hidden();
}

}  // namespace

namespace console_detail {
platform::Platform& platform() {
  return *con().platform;
}
void note_wait() {
  con().empty_polls = 0;
}
}  // namespace console_detail

void console_attach(platform::Platform& platform, sound::Driver& sound) {
  ConsoleState& c = con();
  c = ConsoleState{};
  c.platform = &platform;
  console_detail::clock_reset();
  console_detail::sound_reset(sound);
  console_detail::random_reset();
}

void console_attach(platform::Platform& platform) {
  console_attach(platform, sound::no_device());
}

const ScreenBuffer& console_screen() {
  return con().screen;
}
const CursorState& console_cursor() {
  return con().cursor;
}
std::uint8_t console_attribute() {
  return con().attr;
}

void console_present() {
  ConsoleState& c = con();
  if (c.dirty) {
    c.platform->present(c.screen, c.cursor);
    c.dirty = false;
  }
  // After the screen they belong to.
  if (c.offered != c.sent) {
    c.sent = c.offered;
    c.platform->offer_keys(c.sent);
  }
  for (const Text& sentence : c.announced) c.platform->announce(sentence);
  c.announced.clear();
}

void console_offer_keys(std::vector<OfferedKey> keys) {
  con().offered = std::move(keys);
}

const std::vector<OfferedKey>& console_offered_keys() {
  return con().offered;
}

void console_announce(Text sentence) {
  con().announced.push_back(std::move(sentence));
}

void console_fault(const std::string& what) {
  ConsoleState& c = con();
  std::string message = "Error: " + what;
  if (c.platform == nullptr) throw platform::Fault(message);
  // On a new line, light grey on black, whatever the screen showed.
  c.attr = 7;
  if (c.cursor.col != 1) next_line();
  for (char ch : message.substr(0, kScreenCols - 1)) {
    c.screen.at(c.cursor.row, c.cursor.col) = Cell{static_cast<std::uint8_t>(ch), c.attr};
    ++c.cursor.col;
  }
  c.dirty = true;
  console_present();
  // The display goes back first, so the player reads the Error line while
  // the tones already queued (33 at most) play out; then the program ends.
  c.platform->report_fault(message);
  console_detail::sound_play_out();
  c.platform->fatal(message);
  std::abort();  // fatal never returns
}

void console_text_mode() {
  // The terminal or window is the text mode; nothing to switch. The cursor
  // shape at start is kept for console_shutdown by the platform.
  touch();
}

void console_set_colour(int fg, int bg) {
  check_range(fg, 0, 31, "foreground colour");
  check_range(bg, 0, 15, "background colour");
  con().attr = static_cast<std::uint8_t>((fg & 15) | ((bg & 7) << 4) | (fg >= 16 ? 0x80 : 0));
}

void console_clear() {
  ConsoleState& c = con();
  c.screen.cells.fill(Cell{32, c.attr});
  c.cursor.row = 1;
  c.cursor.col = 1;
  touch();
}

void console_locate(int row, int col) {
  check_range(row, 1, kScreenRows, "row");
  check_range(col, 1, kScreenCols, "column");
  CursorState& c = con().cursor;
  c.row = row;
  c.col = col;
  c.visible = false;
  touch();
}

void console_print(const Text& text) {
  check_text(text);
  if (text.empty()) return;
  ConsoleState& c = con();
  // Fit test: a text that would run past column 80 starts on a new line.
  if (static_cast<std::size_t>(c.cursor.col - 1) + text.size() > kScreenCols) next_line();
  for (char ch : text) {
    c.screen.at(c.cursor.row, c.cursor.col) = Cell{static_cast<std::uint8_t>(ch), c.attr};
    if (++c.cursor.col > kScreenCols) next_line();
  }
  touch();
}

void console_newline() {
  next_line();
  touch();
}

int console_char_at(int row, int col) {
  check_range(row, 1, kScreenRows, "row");
  check_range(col, 1, kScreenCols, "column");
  return con().screen.at(row, col).ch;
}

Text key_poll() {
  ConsoleState& c = con();
  collect();
  if (c.keys.empty()) {
    // Everything drawn shows before the game waits for a key. A loop that
    // keeps polling an empty queue lets the platform sleep until a key comes,
    // so a waiting game costs no CPU and no wake-ups.
    console_present();
    collect();
  }
  if (c.keys.empty()) {
    if (c.empty_polls < kPollsBeforeIdleWait) {
      ++c.empty_polls;
    } else {
      platform::Platform& p = *c.platform;
      // Nothing in the console falls due while the game polls: the tones
      // play on the sound clock by themselves (a device's thread feeds its
      // buffers, a silent driver only keeps the time, caught up below), so
      // the wait lasts until a key or a change of the display.
      p.wait_input(platform::kNoDeadline);
      collect();
      console_detail::sound_catch_up();
    }
    if (c.keys.empty()) return Text();
  }
  c.empty_polls = 0;
  return c.keys.pop();
}

bool key_waiting() {
  collect();
  if (con().keys.empty()) {
    console_present();
    collect();
  }
  return !con().keys.empty();
}

void console_shutdown() {
  console_detail::sound_play_out();
  ConsoleState& c = con();
  c.cursor.visible = true;
  c.dirty = true;
  console_present();
  c.platform->shutdown();
}
