// The game in the Windows console (cmd, PowerShell, Windows Terminal), through
// the Win32 console API: a screen buffer of its own, shown while the game
// runs, whose cells take the PC's characters (code page 437 through Unicode)
// and attributes (the console's 16 colours are the PC's, bit for bit); keys
// from ReadConsoleInputW through the console's modifier table
// (console_keys.hpp); the blink drawn at the PC's pace; a console window
// smaller than 80 x 25 shows the size notice and holds the game. At the end,
// and on Ctrl+Break or when the console window is closed, the console is as
// it was: its own screen buffer shown again with its text, colours and
// cursor, its input mode back. The code pages are never changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix_process.hpp"

namespace platform {

class WinConsole final : public PosixProcess {
 public:
  WinConsole();
  ~WinConsole() override;
  WinConsole(const WinConsole&) = delete;
  WinConsole& operator=(const WinConsole&) = delete;

  // Takes over the console the program was started from. False, with the
  // reason in `error`, when standard input or output is no console (a
  // redirection, a pipe) or the console refuses.
  bool open(std::string& error);

  void present(const ScreenBuffer& screen, const CursorState& cursor) override;
  void take_keys() override;
  std::int64_t now_ns() override;
  void sleep_until(std::int64_t t_ns) override;
  void wait_input(std::int64_t t_ns) override;
  std::int64_t time_of_day_ns() override;
  bool display_available() override;
  void shutdown() override;

 private:
  void draw();
  void read_size();
  // Waits for console input or the next blink change, until t_ns at most.
  void wait_until(std::int64_t t_ns, bool exact);

  void* in_ = nullptr;     // the console's input
  void* saved_ = nullptr;  // the screen buffer shown before the game's
  void* out_ = nullptr;    // the game's own screen buffer
  unsigned long saved_in_mode_ = 0;
  bool saved_cursor_ok_ = false;
  unsigned long saved_cursor_size_ = 0;
  bool saved_cursor_visible_ = true;
  bool open_ = false;
  int cols_ = 0;
  int rows_ = 0;
  bool have_screen_ = false;
  ScreenBuffer screen_;
  CursorState cursor_;
  bool blinking_ = false;
  std::int64_t next_blink_ns_ = 0;
  bool notice_shown_ = false;
};

}  // namespace platform
