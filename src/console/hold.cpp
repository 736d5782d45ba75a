// The hidden hold: while the platform cannot show the game, the console's
// clock stands still and the sound holds; the keyboard buffer drops what is
// typed meanwhile (key_queue.cpp, where Ctrl+C ends the program).
#include "console/internal.hpp"
#include "console/port.hpp"

namespace {

std::int64_t g_held_ns = 0;  // platform time spent held, all stretches

}  // namespace

namespace console_detail {

bool hold_while_hidden() {
  platform::Platform& p = platform();
  if (p.display_available()) return false;
  const std::int64_t start = p.now_ns();
  sound_hold(true);
  while (!p.display_available()) {
    // The display coming back wakes the wait (a resize, a window shown
    // again; a backend that has no event for it looks on its own).
    p.wait_input(platform::kNoDeadline);
    p.take_keys();
  }
  g_held_ns += p.now_ns() - start;
  sound_hold(false);
  return true;
}

void clock_reset() {
  g_held_ns = 0;
}

std::int64_t held_ns() {
  return g_held_ns;
}

}  // namespace console_detail
