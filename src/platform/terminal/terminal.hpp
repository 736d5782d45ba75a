// The terminal platform: shows the 80x25 cell buffer in a terminal through
// ncursesw, reads the keyboard's bytes itself and decodes them into key texts
// (key_decoder.hpp), and keeps time with the monotonic clock. Only the cells
// that changed reach the terminal. Its members are defined by job in three
// files: terminal_setup.cpp (open: the type, the locale, curses; the modes),
// terminal_screen.cpp (drawing) and terminal.cpp (input, waits, signals,
// size, the way out).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder/key_decoder.hpp"
#include "platform/posix_process.hpp"
#include "platform/terminal/colour_styles.hpp"
#include "platform/terminal/eight_bit.hpp"
#include "platform/terminal/keyboard_protocol.hpp"
#include "platform/terminal/screen_size.hpp"
#include "platform/terminal/signals.hpp"
#include "platform/terminal/terminfo_keys.hpp"

namespace platform {

class Terminal final : public PosixProcess {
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
  void take_keys() override;
  std::int64_t now_ns() override;
  void sleep_until(std::int64_t t_ns) override;
  void wait_input(std::int64_t t_ns) override;
  std::int64_t time_of_day_ns() override;
  // False while the window is too small for 80 x 25 and shows the notice.
  bool display_available() override;
  void shutdown() override;

 private:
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

  // Reads and decodes every byte waiting (never waits), decides an Esc whose
  // escape delay has run out, and acts on a pending resize.
  void take_input_and_signals();
  // Acts on the signals that came since the last look: a stop asked for, a
  // continue, a resize; and looks at the size where no signal tells of it.
  void service_signals();
  void read_input();
  // Decodes bytes that arrived at `at_ns` (now when negative): the reads of
  // one look at the terminal share one time, so they continue each other.
  void decode(std::string_view bytes, std::int64_t at_ns = -1);
  // Waits in poll() until input, a resize, `t_ns` or the moment a held Esc is
  // decided; true when woken by input or a resize.
  bool poll_until(std::int64_t t_ns);
  // The size the kernel has for the terminal (0 where it knows none).
  static TerminalSize kernel_size();
  // The terminal's size now, from wherever it is known (screen_size.hpp).
  TerminalSize terminal_size() const;
  // Gives curses the terminal's size (bounded) where it has changed, and
  // draws everything again.
  void check_size();
  // A blinking cell is shown and its phase has changed since it was drawn.
  bool blink_due() const;
  void render();
  void draw_cells();
  // How many cells the presented screen changes against what is shown.
  int changed_cells() const;
  void draw_notice();
  void hang_up();
  // Asks a window smaller than 80 x 25 to grow to it, once, and notes how
  // to put it back where it did.
  void ask_for_room();

  bool open_ = false;
  bool closing_ = false;    // in shutdown: the last input is read, not typed
  void* screen_ = nullptr;  // the curses SCREEN
  std::string clear_;       // clears the screen where there is no alternate one
  ColourStyles styles_;

  bool eight_bit_ = false;     // the terminal is not in UTF-8: drawn through charset_
  EightBitCharset charset_;    // (only with eight_bit_)
  std::string startup_input_;  // read during the start-up round, decoded once drawn
  KeyDecoderSetup decoder_setup_;
  KeyDecoderState decoder_;
  std::vector<Text> decoded_;  // scratch for one decode
  // The bytes the decoder holds came while the console's buffer was full.
  bool held_met_full_buffer_ = false;
  KeyboardProtocol protocol_;
  ScreenBuffer last_;  // what the console presented last
  CursorState last_cursor_;
  bool have_screen_ = false;
  ScreenBuffer shadow_;  // what curses holds for the 80x25 cells
  bool shadow_valid_ = false;
  bool notice_shown_ = false;
  bool blinking_ = false;                      // some cell shown blinks
  std::int64_t next_blink_ns_ = 0;             // when its phase changes next
  TerminalSize real_size_;                     // the terminal's size, as the notice names it
  std::optional<TerminalSize> answered_size_;  // the terminal's answer, where asked
  int rows_ = 0;                               // the size curses draws into (real_size_, bounded)
  int cols_ = 0;
  int room_rows_ = 0;  // the size asked for at start
  int room_cols_ = 0;
  std::string size_back_;  // the request that puts the window's size back
  int row_offset_ = 0;     // where the screen's top-left cell stands
  int col_offset_ = 0;
  int cursor_shown_ = -1;  // curs_set state last set, -1 unknown
  // Signals read from the pipe and not yet acted on (service_signals acts on
  // every one of them).
  terminal_signals::Events pending_signals_;
  bool look_for_size_ = false;  // no resize signal can come: look now and then
  std::int64_t next_size_look_ns_ = 0;
};

}  // namespace platform
