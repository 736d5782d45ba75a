// The terminal's adapter: input read and decoded into the console's key
// buffer, the waits (for a time, a key, a held Esc, a blink, a signal), the
// signals answered in one place (stop, continue, resize), the size given to
// curses, and the way out.
#include "platform/terminal/terminal.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/timer.hpp"
#include "platform/system_clock.hpp"
#include "platform/terminal/library_messages.hpp"
#include "platform/terminal/screen_size.hpp"
#include "platform/terminal/signals.hpp"

namespace platform {

namespace {

using timer::kNsPerSecond;
// How often the size is looked at where no resize signal can come: a few
// times a second.
constexpr std::int64_t kSizeLookNs = 250'000'000;

SCREEN* as_screen(void* p) {
  return static_cast<SCREEN*>(p);
}

}  // namespace

TerminalSize Terminal::kernel_size() {
  struct winsize ws {};
  TerminalSize kernel;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) kernel = {ws.ws_row, ws.ws_col};
  return kernel;
}

TerminalSize Terminal::terminal_size() const {
  return known_size(kernel_size(), std::getenv("LINES"), std::getenv("COLUMNS"), answered_size_);
}

void Terminal::check_size() {
  const TerminalSize real = terminal_size();
  const TerminalSize drawn = drawn_size(real);
  if (real == real_size_ && drawn.rows == rows_ && drawn.cols == cols_ && rows_ == LINES &&
      cols_ == COLS) {
    return;
  }
  resize_term(drawn.rows, drawn.cols);
  real_size_ = real;
  rows_ = LINES;
  cols_ = COLS;
  // In a larger window the 80 x 25 screen stands in the middle.
  row_offset_ = std::max(0, (rows_ - kScreenRows) / 2);
  col_offset_ = std::max(0, (cols_ - kScreenCols) / 2);
  // The terminal may have reflowed anything: draw it all again.
  shadow_valid_ = false;
  notice_shown_ = false;
  werase(stdscr);
  clearok(curscr, TRUE);
  if (have_screen_) {
    render();
  } else if (rows_ < kScreenRows || cols_ < kScreenCols) {
    draw_notice();
  }
}

void Terminal::service_signals() {
  pending_signals_ |= terminal_signals::take_events();
  const terminal_signals::Events events = std::exchange(pending_signals_, {});
  bool continued = events.continued;
  const bool resized = events.resized;
  if (events.stop_asked) {
    suspend();
    // The continue that ended the stop has written its byte meanwhile (its
    // handler runs before the stop returns), with any resize while stopped:
    // the one resume below answers them. A stop asked for after the
    // continue is the next look's.
    pending_signals_.stop_asked = terminal_signals::take_events().stop_asked;
    continued = true;
  }
  if (continued) {
    resume();
  } else if (resized) {
    check_size();
  } else if (look_for_size_ && now_ns() >= next_size_look_ns_) {
    next_size_look_ns_ = now_ns() + kSizeLookNs;
    check_size();
  }
}

void Terminal::take_input_and_signals() {
  if (!open_) return;
  service_signals();
  struct pollfd in = {STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR))) read_input();
  decode({});  // an Esc whose escape delay has run out
  if (blink_due()) render();
}

void Terminal::read_input() {
  // At most 64 KiB a look, so a flood of input cannot hold the game up.
  char buf[4096];
  const std::int64_t at = now_ns();
  for (int round = 0; round < 16; ++round) {
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0) hang_up();  // end of input: the terminal has gone away
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      hang_up();
    }
    decode(std::string_view(buf, static_cast<std::size_t>(n)), at);
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0 || !(in.revents & (POLLIN | POLLHUP | POLLERR))) return;
  }
}

void Terminal::decode(std::string_view bytes, std::int64_t at_ns) {
  KeyDecoderReplies replies;
  decoded_.clear();
  decode_key_bytes(decoder_, decoder_setup_, bytes, at_ns < 0 ? now_ns() : at_ns, decoded_,
                   &replies);
  // Keys go straight to the console's buffer; the last input read while
  // closing is not acted on. A key decided only once its bytes had waited
  // (an Esc at the end of a read, after the escape delay) was typed when
  // they came: where the buffer was full then, it is lost, as on the PC,
  // even if the game has made room meanwhile.
  const bool decided_late = bytes.empty() && held_met_full_buffer_;
  for (Text& key : decoded_) {
    if (!closing_ && !decided_late) type_key(std::move(key));
  }
  if (!bytes.empty()) {
    held_met_full_buffer_ = !decoder_.held.empty() && keys_waiting() >= KeyBuffer::kCapacity;
  } else if (decoder_.held.empty()) {
    held_met_full_buffer_ = false;
  }
  protocol_.on_replies(replies);
}

bool Terminal::poll_until(std::int64_t t_ns) {
  // The wait ends early for what has its own time: a held Esc to decide, the
  // next blink phase to draw.
  std::int64_t wake = t_ns;
  if (const std::optional<std::int64_t> deadline = decode_deadline(decoder_, decoder_setup_)) {
    wake = std::min(wake, *deadline);
  }
  if (open_ && have_screen_ && blinking_ && !notice_shown_) wake = std::min(wake, next_blink_ns_);
  bool early = wake < t_ns;
  std::int64_t remaining = wake - now_ns();
  if (remaining <= 0) return early;
  // With no resize signal to wake it, the wait ends in time for the next
  // look at the size (the caller looks again after an early end).
  if (look_for_size_ && remaining > kSizeLookNs) {
    remaining = kSizeLookNs;
    early = true;
  }
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::wake_fd(), POLLIN, 0}};
  const struct timespec ts = {static_cast<time_t>(remaining / kNsPerSecond),
                              static_cast<long>(remaining % kNsPerSecond)};
  // Nothing due: only input or a signal (through the wake pipe) ends it.
  const bool forever = t_ns == kNoDeadline && !early;
  const int n = ppoll(fds, 2, forever ? nullptr : &ts, nullptr);
  if (n == 0) return early;
  if (n < 0) return true;  // a signal: let the caller look again
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hang_up();
  if (fds[0].revents & POLLIN) {
    int pending = 0;
    // Readable with nothing to read: the terminal has gone away.
    if (ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0) hang_up();
  }
  return true;
}

void Terminal::hang_up() {
  shutdown();
  _exit(128 + SIGHUP);
}

void Terminal::take_keys() {
  take_input_and_signals();
}

std::int64_t Terminal::now_ns() {
  return monotonic_ns();
}

void Terminal::sleep_until(std::int64_t t_ns) {
  // Keys and resizes are looked after while waiting; the last stretch is an
  // absolute sleep, so the wait never ends early and never spins.
  while (open_) {
    take_input_and_signals();
    if (now_ns() >= t_ns || !display_available()) return;
    // A poll that ran out early (a held Esc, a blink phase): see to it, go on.
    if (!poll_until(t_ns)) break;
  }
  sleep_until_monotonic(t_ns);
  take_input_and_signals();
}

void Terminal::wait_input(std::int64_t t_ns) {
  const std::uint64_t typed = keys_typed();
  take_input_and_signals();
  if (keys_typed() != typed || !open_) return;
  poll_until(t_ns);
  take_input_and_signals();
}

bool Terminal::display_available() {
  return !open_ || (rows_ >= kScreenRows && cols_ >= kScreenCols);
}

void Terminal::suspend() {
  // As a stopped program should: the terminal as the shell had it.
  protocol_.pop();
  endwin();
  clear_if_no_alternate_screen();
  terminal_signals::stop_now();
}

void Terminal::resume() {
  // Stopped by any means (SIGSTOP gives no warning), the shell had the
  // terminal meanwhile: its modes, its text on the screen. Curses is told it
  // was away, so that its next update enters the game's screen again
  // (alternate screen, keypad, cursor); the game's modes follow on that
  // screen, then everything is drawn again at whatever size it is now.
  // Flags still pushed were not popped before the stop (SIGSTOP gives no
  // chance): popped now, on the screen they were pushed on, so that the push
  // that follows leaves one entry on the terminal's stack, however many
  // stops there were.
  protocol_.pop();
  // After a stop asked for, curses has left the game's screen already: a
  // second leave would put the cursor back where the game first started
  // (most terminals restore it on leaving the alternate screen), above
  // what the shell printed meanwhile, and the prompt after the game with it.
  if (!isendwin()) endwin();
  wnoutrefresh(stdscr);
  doupdate();
  enter_modes();
  look_for_size_ = tcgetpgrp(STDOUT_FILENO) != getpgrp();
  rows_ = 0;
  cols_ = 0;
  check_size();
  if (!have_screen_ && display_available()) {
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
  }
}

void Terminal::clear_if_no_alternate_screen() {
  if (clear_.empty()) return;
  std::fflush(stdout);
  terminal_signals::write_all(clear_);
}

std::int64_t Terminal::time_of_day_ns() {
  return local_time_of_day_ns();
}

void Terminal::shutdown() {
  if (!open_) return;
  closing_ = true;
  protocol_.finish([this](std::string_view bytes) { decode(bytes); });
  open_ = false;
  curs_set(1);
  endwin();
  terminal_signals::disarm();
  library_messages::restore();
  // Key 9 has cleared the screen already; every other way out (a fault,
  // Ctrl+C behind the notice, a lost terminal) has not.
  clear_if_no_alternate_screen();
  // The window's size as it was, where the game changed it (and the player
  // has not changed it since).
  if (!size_back_.empty()) {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row == room_rows_ &&
        ws.ws_col == room_cols_) {
      terminal_signals::write_all(size_back_);
    }
  }
  delscreen(as_screen(screen_));
  screen_ = nullptr;
}

void Terminal::ask_for_room() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  if (ws.ws_row >= kScreenRows && ws.ws_col >= kScreenCols) return;
  const int rows = ws.ws_row;
  const int cols = ws.ws_col;
  room_rows_ = std::max(rows, kScreenRows);
  room_cols_ = std::max(cols, kScreenCols);
  terminal_signals::write_all("\033[8;" + std::to_string(room_rows_) + ";" +
                              std::to_string(room_cols_) + "t");
  // A terminal that takes the request resizes at once: wait a moment for
  // its resize, so that the first screen is the game and not the notice.
  constexpr std::int64_t kResizeWaitNs = 250'000'000;
  const std::int64_t until = now_ns() + kResizeWaitNs;
  while (now_ns() < until) {
    const std::int64_t left = until - now_ns();
    struct pollfd wake = {terminal_signals::wake_fd(), POLLIN, 0};
    const struct timespec ts = {0, static_cast<long>(left)};
    const int got = ppoll(&wake, 1, &ts, nullptr);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Whatever came is answered once the game's screen is up
    // (service_signals); a stop or a continue ends the wait for it.
    pending_signals_ |= terminal_signals::take_events();
    if (pending_signals_.stop_asked || pending_signals_.continued) break;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && (ws.ws_row != rows || ws.ws_col != cols)) {
      break;
    }
  }
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && (ws.ws_row != rows || ws.ws_col != cols)) {
    size_back_ = "\033[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
  }
}

}  // namespace platform