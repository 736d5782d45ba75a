// The terminal's signals: the handlers that give the terminal back on every
// way out (the reset sequence and the saved tty modes, written from the
// handler itself), and the pipe through which the signals the game answers
// outside a handler (a resize, a stop asked for, a continue) wake its wait.
#pragma once

#include <string>
#include <string_view>

namespace platform::terminal_signals {

// What came through the pipe since the last look.
struct Events {
  bool resized = false;     // SIGWINCH
  bool continued = false;   // SIGCONT, after any stop
  bool stop_asked = false;  // SIGTSTP
  bool any() const { return resized || continued || stop_asked; }
  Events& operator|=(const Events& more);
};

// Saves the tty modes to give back, makes the pipe and installs every
// handler. Called before curses starts, so curses leaves these signals to us.
// False with `error` when the pipe cannot be made.
bool install(std::string& error);

// From now on a terminating signal writes `reset` (then `clear`) and puts the
// saved tty modes back before the program ends. Copies both (each cut to the
// handler's buffer).
void arm(std::string_view reset, std::string_view clear);
// The terminal is given back by other means: a signal leaves it alone.
void disarm();
// Whether the keyboard protocol's flags are pushed: a handler pops them first.
void set_protocol_pushed(bool pushed);

// The pipe's reading end, for a wait to wake on.
int wake_fd();
// Reads everything waiting in the pipe (never waits). What it gives is acted
// on, never dropped: the terminal gathers it for its one place that answers
// signals.
Events take_events();

// Stops the program as SIGTSTP's default does, until continued; our handler
// is back in place afterwards.
void stop_now();

// Writes all of `s` to standard output, from a handler too.
void write_all(const char* s, std::size_t n);
inline void write_all(std::string_view s) {
  write_all(s.data(), s.size());
}

}  // namespace platform::terminal_signals
