#include "platform/terminal/terminal.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "console/cp437.hpp"
#include "console/timer.hpp"
#include "platform/render/cell_renderer.hpp"
#include "platform/system_clock.hpp"
#include "platform/terminal/eight_bit.hpp"
#include "platform/terminal/library_messages.hpp"
#include "platform/terminal/overstrike.hpp"
#include "platform/terminal/screen_size.hpp"
#include "platform/terminal/signals.hpp"
#include "platform/terminal/size_notice.hpp"
#include "platform/terminal/terminal_type.hpp"

namespace platform {

namespace {

using timer::kNsPerSecond;
// How often the size is looked at where no resize signal can come: a few
// times a second.
constexpr std::int64_t kSizeLookNs = 250'000'000;

const char* capability(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

// A terminfo string as the terminal is to get it: through tputs, which
// turns its padding ("$<50>") into the delay the terminal asks for (pad
// characters or nothing) instead of text on the screen. Worked out ahead, so
// that a signal handler can write it.
std::string* g_tputs_out = nullptr;
int put_into_string(int c) {
  g_tputs_out->push_back(static_cast<char>(c));
  return c;
}
void append_to(std::string& out, const char* name) {
  const char* s = capability(name);
  if (s == nullptr) return;
  g_tputs_out = &out;
  tputs(s, 1, put_into_string);
  g_tputs_out = nullptr;
}

bool codeset_is_utf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// The UTF-8 locales tried, in order, where the user's is not UTF-8.
constexpr const char* kUtf8Locales[] = {"C.UTF-8", "C.utf8", "en_US.UTF-8", "nl_NL.UTF-8"};

// The user's locale when it is UTF-8, else a UTF-8 one that speaks the same
// to curses: without it every glyph outside ASCII would be dropped.
bool choose_utf8_locale() {
  std::setlocale(LC_ALL, "");
  if (codeset_is_utf8()) return true;
  for (const char* name : kUtf8Locales) {
    if (std::setlocale(LC_ALL, name) != nullptr && codeset_is_utf8()) return true;
  }
  std::setlocale(LC_ALL, "C");
  return false;
}

// Whether the terminfo database has an entry for `term` (asked without
// setting a terminal up: nothing printed, nothing kept).
bool known_terminal_type(const char* term) {
  TERMINAL* saved = cur_term;
  int status = 0;
  const bool known = setupterm(term, STDOUT_FILENO, &status) == OK;
  if (known) del_curterm(cur_term);
  set_curterm(saved);
  return known;
}

// Whether a file could be opened now: the terminfo entry is a file, and a
// process at its limit of open files cannot read it.
bool descriptor_free() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno != EMFILE && errno != ENFILE;
  close(fd);
  return true;
}

// Whether the type's entry has cursor addressing (asked as above).
bool can_place_cursor(const char* term) {
  TERMINAL* saved = cur_term;
  int status = 0;
  bool can = false;
  if (setupterm(term, STDOUT_FILENO, &status) == OK) {
    can = capability("cup") != nullptr;
    del_curterm(cur_term);
  }
  set_curterm(saved);
  return can;
}

// Curses set up for `type` at `size`: the one way to give newterm a size is
// LINES and COLUMNS, so they say it meanwhile and are put back afterwards.
// (Called before any other thread starts.)
SCREEN* newterm_at(const char* type, TerminalSize size) {
  std::optional<std::string> saved[2];
  const char* names[2] = {"LINES", "COLUMNS"};
  const int values[2] = {size.rows, size.cols};
  for (int i = 0; i < 2; ++i) {
    if (const char* v = std::getenv(names[i])) saved[i] = v;
    setenv(names[i], std::to_string(values[i]).c_str(), 1);
  }
  SCREEN* screen = newterm(type, stdout, stdin);
  for (int i = 0; i < 2; ++i) {
    if (saved[i]) {
      setenv(names[i], saved[i]->c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
  return screen;
}

SCREEN* as_screen(void* p) {
  return static_cast<SCREEN*>(p);
}

}  // namespace

Terminal::Terminal() = default;

Terminal::~Terminal() {
  shutdown();
}

bool Terminal::open(std::string& error) {
  if (open_) return true;
  closing_ = false;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the game needs a terminal: standard input and output must both be a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set: set it to the terminal's type (such as xterm-256color)";
    return false;
  }
  // Ours before curses starts, so curses leaves these signals to us.
  if (!terminal_signals::install(error)) return false;
  // Where the terminal is not our controlling terminal (setsid) or we are
  // not in its foreground, no resize signal comes: look at the size now and
  // then instead.
  look_for_size_ = tcgetpgrp(STDOUT_FILENO) != getpgrp();

  // Curses never asks the kernel for the size itself (it would take an
  // unbounded one): it starts at the size given to it (newterm_at), and
  // check_size gives it each new one, bounded (screen_size.hpp).
  use_env(TRUE);
  use_tioctl(FALSE);
  // A type without an entry here that speaks xterm's language plays as
  // xterm-256color (the same look); any other is refused with the fix.
  const char* type = term;
  if (!known_terminal_type(type) && speaks_xterm(term) && known_terminal_type(kXtermFallback)) {
    type = kXtermFallback;
  }
  if (!known_terminal_type(type)) {
    error = descriptor_free() ? unknown_terminal_message(term) : no_descriptor_message(term);
    return false;
  }
  // A terminal that cannot place the cursor (dumb, a printing terminal)
  // would show nothing while the game runs unseen: refuse it.
  if (!can_place_cursor(type)) {
    error = "the terminal type " + quoted_type(term) + " cannot place the cursor";
    return false;
  }

  // Whether the terminal takes UTF-8: the start-up query round's probe.
  // Where it does, curses speaks UTF-8 to it (in the user's locale, or a
  // UTF-8 one of the same language). Where it moves two columns for a
  // two-byte character it is 8-bit: the game is drawn in the locale's own
  // set (ASCII where the locale is UTF-8) with the line-drawing set.
  std::setlocale(LC_ALL, "");
  // A signal during the round puts the tty modes back (nothing else is
  // changed yet).
  terminal_signals::arm("", "");
  // A terminal that tells the kernel no size (nor LINES and COLUMNS) is
  // asked for it in the same round.
  const bool ask_size = size_unknown(kernel_size(), std::getenv("LINES"), std::getenv("COLUMNS"));
  const std::optional<int> probe_columns =
      protocol_.start_up_round(startup_input_, ask_size ? &answered_size_ : nullptr);
  eight_bit_ = probe_columns == 2;
  if (eight_bit_) {
    if (codeset_is_utf8()) std::setlocale(LC_ALL, "C");
  } else if (!choose_utf8_locale()) {
    terminal_signals::disarm();
    error = "no UTF-8 locale available (tried the environment's locale";
    for (const char* name : kUtf8Locales) error += std::string(", ") + name;
    error += ")";
    return false;
  }

  SCREEN* screen = newterm_at(type, drawn_size(terminal_size()));
  if (screen == nullptr) {
    terminal_signals::disarm();
    error = "cannot use the terminal type " + quoted_type(term);
    return false;
  }
  set_term(screen);
  if (eight_bit_ && capability("acsc") == nullptr) {
    terminal_signals::disarm();
    endwin();
    delscreen(screen);
    error =
        "the terminal shows neither UTF-8 nor line drawing: switch it to UTF-8 (and set "
        "LANG=C.UTF-8)";
    return false;
  }
  screen_ = screen;
  if (eight_bit_) {
    charset_ = eight_bit_charset();
    decoder_setup_.eight_bit = true;
    decoder_setup_.eight_bit_codes = charset_.typed_codes;
  }

  // Most terminal windows open smaller than the game: ask once for room.
  if (takes_size_requests(term)) ask_for_room();

  // The sequence a signal handler writes to give the terminal back.
  std::string reset;
  for (const char* cap : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) append_to(reset, cap);
  reset += size_back_;
  clear_.clear();
  if (capability("rmcup") == nullptr) append_to(clear_, "clear");
  terminal_signals::arm(reset, clear_);
  open_ = true;
  // From here to shutdown the screen is the game's: no library writes on it.
  library_messages::quiet();

  enter_modes();
  typeahead(-1);  // finish every update, even with keys waiting
  leaveok(stdscr, TRUE);
  curs_set(0);
  cursor_shown_ = 0;

  // Curses only draws: the keyboard's bytes are read and decoded here, with
  // the terminal's own key strings (in keypad transmit mode, which curses
  // switches on) and the user's ESCDELAY.
  keypad(stdscr, TRUE);
  decoder_setup_.strings = terminfo_key_strings();
  decoder_setup_.escape_delay_ns = escape_delay_from(std::getenv("ESCDELAY"));

  styles_.start();
  // Cells the game never draws (outside 80x25) are black.
  const ColourStyles::Style& blank = styles_.style_of(0x07);
  wbkgd(stdscr, static_cast<chtype>(' ') | blank.attrs | COLOR_PAIR(blank.pair));
  rows_ = 0;
  cols_ = 0;
  check_size();
  return true;
}

void Terminal::enter_modes() {
  // Keys one by one as typed, not echoed, Ctrl+C and Ctrl+Z as keys; Enter
  // as typed. Each call sets the tty at once. Called with the game's screen
  // entered (at start, and on resume after curses is back); a mode that
  // endwin does not undo must also be undone by suspend and shutdown.
  raw();
  noecho();
  nonl();
  meta(stdscr, TRUE);
  // The keyboard protocol's flags, once the terminal has answered its query
  // (at start the answer comes later and pushes them then); on resume they
  // were popped before (suspend, resume) and go on again.
  protocol_.push();
}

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
