// A console fault: the Error line on the screen and to the player, the
// queued tones played out, then the end the platform gives a fault.
#include <cstdlib>
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/port.hpp"

void console_fault(const std::string& what) {
  std::string message = "Error: " + what;
  platform::Platform* p = console_detail::attached_platform();
  if (p == nullptr) throw platform::Fault(message);
  // On a new line, light grey on black, whatever the screen showed.
  console_detail::ScreenState& s = console_detail::screen_state();
  s.attr = 7;
  if (s.cursor.col != 1) console_detail::next_line();
  for (char ch : message.substr(0, kScreenCols - 1)) {
    s.screen.at(s.cursor.row, s.cursor.col) = Cell{static_cast<std::uint8_t>(ch), s.attr};
    ++s.cursor.col;
  }
  s.dirty = true;
  console_present();
  // The display goes back first, so the player reads the Error line while
  // the tones already queued (33 at most) play out; then the program ends.
  p->report_fault(message);
  console_detail::sound_play_out();
  p->fatal(message);
  std::abort();  // fatal never returns
}
