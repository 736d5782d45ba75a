// The terminal platform: shows the 80x25 cell buffer in a terminal through
// ncursesw, reads the keyboard into key texts, and keeps time with the
// monotonic clock. Only the cells that changed reach the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace platform {

class Terminal final : public Platform {
 public:
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes over the terminal: UTF-8 locale, raw keyboard, colours, the
  // alternate screen, and the handlers that give the terminal back on every
  // way out. Returns false with `error` when that is not possible (no
  // terminal, no UTF-8 locale, an unknown terminal type).
  bool open(std::string& error);

  void present(const ScreenBuffer& screen, const CursorState& cursor) override;
  void collect_keys(std::deque<Text>& out) override;
  std::int64_t now_ns() override;
  void sleep_until(std::int64_t t_ns) override;
  void wait_input(std::int64_t t_ns) override;
  std::int64_t time_of_day_ns() override;
  // False while the window is too small for 80 x 25 and shows the notice.
  bool display_available() override;
  [[noreturn]] void interrupt() override;
  void shutdown() override;
  void report_fault(const std::string& message) override;
  [[noreturn]] void fatal(const std::string& message) override;

 private:
  struct Style {
    unsigned attrs = 0;
    short pair = 0;
  };

  // The terminal modes the game plays in, set at start and again after every
  // stop (the shell sets its own meanwhile): whatever mode the backend
  // switches on for the game belongs here, so that a resumed game has it too.
  void enter_modes();
  // A stop asked for (SIGTSTP): the terminal back as the shell had it, then
  // stopped until continued.
  void suspend();
  // After any stop: the game's modes again and the whole screen redrawn.
  void resume();
  // The screen cleared, on a terminal without an alternate screen, where a
  // way out would otherwise leave the game's picture around the prompt.
  void clear_if_no_alternate_screen();

  const Style& style_of(std::uint8_t attr);
  short pair_for(int fg, int bg);
  // Reads every key curses has (never waits) and every pending resize.
  void service();
  // Acts on the signals that came since the last look: a stop asked for, a
  // continue, a resize; and looks at the size where no signal tells of it.
  void service_signals();
  // Waits in poll() until input, a resize or `t_ns`; true when woken early.
  bool poll_until(std::int64_t t_ns);
  void check_size();
  void render();
  void draw_cells();
  void draw_notice();
  void hang_up();

  bool open_ = false;
  bool fault_reported_ = false;
  void* screen_ = nullptr;  // the curses SCREEN
  void* input_ = nullptr;   // a 1x1 pad read for keys (no implicit refreshes)
  enum class ColourMode { kNone, kAnsi, kXterm256 } colour_mode_ = ColourMode::kNone;
  std::array<std::optional<Style>, 256> styles_{};
  std::array<short, 256> pairs_{};  // by (fg, bg) key; -1 = not made yet
  short next_pair_ = 1;

  std::deque<Text> keys_;
  ScreenBuffer last_;  // what the console presented last
  CursorState last_cursor_;
  bool have_screen_ = false;
  ScreenBuffer shadow_;  // what curses holds for the 80x25 cells
  bool shadow_valid_ = false;
  bool notice_shown_ = false;
  int rows_ = 0;
  int cols_ = 0;
  int cursor_shown_ = -1;       // curs_set state last set, -1 unknown
  bool look_for_size_ = false;  // no resize signal can come: look now and then
  std::int64_t next_size_look_ns_ = 0;
};

}  // namespace platform
