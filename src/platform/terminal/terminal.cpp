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
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "console/cp437.hpp"
#include "console/timer.hpp"
#include "platform/system_clock.hpp"
#include "platform/terminal/colours.hpp"

namespace platform {

namespace {

using timer::kNsPerSecond;
// How often the size is looked at where no resize signal can come: a few
// times a second.
constexpr std::int64_t kSizeLookNs = 250'000'000;

// ---- What the signal handlers need, set up before curses starts ----------

// Armed while curses owns the terminal: a handler then writes the reset
// sequence and puts the saved tty modes back.
volatile sig_atomic_t g_armed = 0;
// Set while the kitty keyboard protocol's flags are pushed: the handler pops
// them before anything else.
volatile sig_atomic_t g_protocol_pushed = 0;
constexpr char kProtocolQuery[] = "\033[?u\033[c";  // its flags, then the device attributes
constexpr char kProtocolPush[] = "\033[>1u";        // flag 1: disambiguate escape codes
constexpr char kProtocolPop[] = "\033[<u";
struct termios g_saved_tty;
bool g_have_saved_tty = false;
char g_reset[512];
std::size_t g_reset_len = 0;
// Clears the screen: the way out on a terminal without an alternate screen,
// where the game's picture would otherwise stay around the shell's prompt.
char g_clear[64];
std::size_t g_clear_len = 0;
// Woken by the signals that the game answers outside the handler: a resize
// (kResized), a continue after any stop (kContinued), a stop request
// (kStopAsked). Each writes its byte.
int g_signal_pipe[2] = {-1, -1};
constexpr char kResized = 'w';
constexpr char kContinued = 'c';
constexpr char kStopAsked = 't';

void write_all(const char* s, std::size_t n) {
  while (n > 0) {
    const ssize_t k = write(STDOUT_FILENO, s, n);
    if (k <= 0) return;
    s += k;
    n -= static_cast<std::size_t>(k);
  }
}

void restore_from_signal() {
  if (!g_armed) return;
  g_armed = 0;
  if (g_protocol_pushed) write_all(kProtocolPop, sizeof kProtocolPop - 1);
  write_all(g_reset, g_reset_len);
  write_all(g_clear, g_clear_len);
  if (g_have_saved_tty) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_tty);
}

void on_terminate(int sig) {
  restore_from_signal();
  _exit(128 + sig);
}

void on_crash(int sig) {
  restore_from_signal();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void notify(char byte) {
  const int saved = errno;
  ssize_t ignored = write(g_signal_pipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}
void on_winch(int) {
  notify(kResized);
}
void on_cont(int) {
  notify(kContinued);
}
void on_tstp(int) {
  notify(kStopAsked);
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

const char* capability(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

void append_to(char* buf, std::size_t size, std::size_t& len, const char* name) {
  const char* s = capability(name);
  if (s == nullptr) return;
  const std::size_t n = std::strlen(s);
  if (len + n > size) return;
  std::memcpy(buf + len, s, n);
  len += n;
}

bool codeset_is_utf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// The user's locale when it is UTF-8, else a UTF-8 one that speaks the same
// to curses: without it every glyph outside ASCII would be dropped.
bool choose_utf8_locale() {
  std::setlocale(LC_ALL, "");
  if (codeset_is_utf8()) return true;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr && codeset_is_utf8()) return true;
  }
  std::setlocale(LC_ALL, "C");
  return false;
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
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the game needs a terminal: standard input and output must both be a terminal";
    return false;
  }
  if (!choose_utf8_locale()) {
    error = "no UTF-8 locale available (tried the environment's locale and C.UTF-8)";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set: set it to the terminal's type (such as xterm-256color)";
    return false;
  }
  g_have_saved_tty = tcgetattr(STDIN_FILENO, &g_saved_tty) == 0;
  if (g_signal_pipe[0] < 0 && pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make the signal pipe: ") + std::strerror(errno);
    return false;
  }
  // Ours before curses starts, so curses leaves these signals to us.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) install(sig, on_terminate, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL}) install(sig, on_crash, 0);
  install(SIGWINCH, on_winch, SA_RESTART);
  install(SIGCONT, on_cont, SA_RESTART);
  install(SIGTSTP, on_tstp, SA_RESTART);
  // Where the terminal is not our controlling terminal (setsid) or we are
  // not in its foreground, no resize signal comes: look at the size now and
  // then instead.
  look_for_size_ = tcgetpgrp(STDOUT_FILENO) != getpgrp();

  // The size is the terminal's own, never a stale COLUMNS or LINES.
  use_env(FALSE);
  use_tioctl(TRUE);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    error = std::string("cannot use the terminal type \"") + term + "\"";
    return false;
  }
  set_term(screen);
  // A terminal that cannot place the cursor (dumb, a printing terminal)
  // would show nothing while the game runs unseen: refuse it.
  if (capability("cup") == nullptr) {
    endwin();
    delscreen(screen);
    error = std::string("the terminal type \"") + term + "\" cannot place the cursor";
    return false;
  }
  screen_ = screen;

  // The sequence a signal handler writes to give the terminal back.
  g_reset_len = 0;
  for (const char* cap : {"sgr0", "op", "cnorm", "rmkx", "rmcup"})
    append_to(g_reset, sizeof g_reset, g_reset_len, cap);
  g_clear_len = 0;
  if (capability("rmcup") == nullptr) append_to(g_clear, sizeof g_clear, g_clear_len, "clear");
  g_armed = 1;
  open_ = true;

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

  if (has_colors()) {
    start_color();
    colour_mode_ = COLORS >= 256 ? ColourMode::kXterm256 : ColourMode::kAnsi;
    pairs_.fill(-1);
    if (colour_mode_ == ColourMode::kAnsi) {
      // Eight by eight combinations need 64 pairs; such terminals offer 64
      // including pair 0, so pair 0 becomes light grey on black.
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      pairs_[terminal_colours::vga_to_ansi(7) * 8 + terminal_colours::vga_to_ansi(0)] = 0;
    }
  }
  // Cells the game never draws (outside 80x25) are black.
  const Style& blank = style_of(0x07);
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
  // (at start the answer comes later and pushes them then). On resume they
  // go on again: after a stop without warning they may have gone with the
  // screen they were pushed on.
  protocol_pushed_ = false;
  push_keyboard_protocol();
}

short Terminal::pair_for(int fg, int bg) {
  using namespace terminal_colours;
  int cfg = 0;
  int cbg = 0;
  if (colour_mode_ == ColourMode::kXterm256) {
    cfg = vga_to_xterm256(fg);
    cbg = vga_to_xterm256(bg);
  } else {
    cfg = vga_to_ansi(fg);
    cbg = vga_to_ansi(bg);
  }
  const int key = colour_mode_ == ColourMode::kXterm256 ? fg * 8 + bg : cfg * 8 + cbg;
  if (pairs_[key] >= 0) return pairs_[key];
  if (next_pair_ >= COLOR_PAIRS) return 0;  // out of pairs: the default colours
  const short pair = next_pair_++;
  init_pair(pair, static_cast<short>(cfg), static_cast<short>(cbg));
  pairs_[key] = pair;
  return pair;
}

const Terminal::Style& Terminal::style_of(std::uint8_t attr) {
  std::optional<Style>& cached = styles_[attr];
  if (cached) return *cached;
  const int fg = attr_foreground(attr);
  const int bg = attr_background(attr);
  Style s;
  if (attr_blink(attr)) s.attrs |= A_BLINK;
  switch (colour_mode_) {
    case ColourMode::kXterm256:
      s.pair = pair_for(fg, bg);
      break;
    case ColourMode::kAnsi:
      s.pair = pair_for(fg, bg);
      if (terminal_colours::vga_is_bright(fg)) s.attrs |= A_BOLD;
      break;
    case ColourMode::kNone:
      if (bg != 0) s.attrs |= A_REVERSE;
      if (terminal_colours::vga_is_bright(fg)) s.attrs |= A_BOLD;
      break;
  }
  cached = s;
  return *cached;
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
  }
  draw_cells();
  const bool visible = last_cursor_.visible;
  if (visible) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, last_cursor_.row - 1, last_cursor_.col - 1);
  } else {
    leaveok(stdscr, TRUE);
  }
  if (cursor_shown_ != (visible ? 1 : 0)) {
    curs_set(visible ? 1 : 0);
    cursor_shown_ = visible ? 1 : 0;
  }
  wnoutrefresh(stdscr);
  doupdate();
  ask_keyboard_protocol();
}

void Terminal::draw_cells() {
  WINDOW* w = stdscr;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell cell = last_.at(row, col);
      Cell& shown = shadow_.at(row, col);
      if (shadow_valid_ && shown == cell) continue;
      shown = cell;
      const Style& s = style_of(cell.attr);
      wchar_t glyph[2] = {static_cast<wchar_t>(kCp437ToUnicode[cell.ch]), L'\0'};
      cchar_t cc;
      setcchar(&cc, glyph, s.attrs, s.pair, nullptr);
      // The bottom-right cell of the window cannot take the cursor past it:
      // insert there instead of adding (adding would report ERR).
      if (row == rows_ && col == cols_) {
        mvwins_wch(w, row - 1, col - 1, &cc);
      } else {
        mvwadd_wch(w, row - 1, col - 1, &cc);
      }
    }
  }
  shadow_valid_ = true;
}

void Terminal::draw_notice() {
  // In place of the screen, until the terminal is large enough again; the
  // game waits meanwhile (display_available). Each sentence starts a line,
  // words wrap to the terminal's width, and a size never breaks apart.
  werase(stdscr);
  const std::wstring now =
      L"(nu\u00A0" + std::to_wstring(cols_) + L"\u00A0x\u00A0" + std::to_wstring(rows_) + L").";
  const std::vector<std::wstring> sentences = {
      L"Maak het venster minstens 80\u00A0x\u00A025 tekens groot " + now,
      L"Het spel wacht tot het venster groot genoeg is.",
      L"Ctrl+C be\u00EBindigt het spel.",
  };
  int row = 0;
  std::wstring line;
  auto flush = [&] {
    for (wchar_t& c : line) {
      if (c == L'\u00A0') c = L' ';
    }
    if (row < rows_) mvwaddnwstr(stdscr, row, 0, line.c_str(), cols_);
    ++row;
    line.clear();
  };
  for (const std::wstring& sentence : sentences) {
    std::size_t pos = 0;
    while (pos < sentence.size()) {
      std::size_t end = sentence.find(L' ', pos);
      if (end == std::wstring::npos) end = sentence.size();
      const std::wstring word = sentence.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > cols_) flush();
      if (!line.empty()) line += L' ';
      line += word;
    }
    flush();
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

void Terminal::check_size() {
  struct winsize ws {};
  int rows = LINES;
  int cols = COLS;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  if (rows == rows_ && cols == cols_ && rows == LINES && cols == COLS) return;
  resize_term(rows, cols);
  rows_ = LINES;
  cols_ = COLS;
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
  char buf[64];
  bool resized = false;
  bool continued = false;
  bool stop = false;
  ssize_t n = 0;
  while ((n = read(g_signal_pipe[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      resized |= buf[i] == kResized;
      continued |= buf[i] == kContinued;
      stop |= buf[i] == kStopAsked;
    }
  }
  if (stop) {
    suspend();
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

void Terminal::service() {
  if (!open_) return;
  service_signals();
  struct pollfd in = {STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR))) read_input();
  decode({});  // an Esc whose escape delay has run out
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
  for (Text& key : decoded_) keys_.push(std::move(key));
  if (replies.device_attributes > 0) attributes_seen_ = true;
  if (replies.kitty_flags > 0) {
    protocol_answered_ = true;
    push_keyboard_protocol();
  }
}

void Terminal::ask_keyboard_protocol() {
  if (protocol_asked_ || !open_) return;
  protocol_asked_ = true;
  write_all(kProtocolQuery, sizeof kProtocolQuery - 1);
}

void Terminal::push_keyboard_protocol() {
  if (!protocol_answered_ || protocol_pushed_ || !open_) return;
  write_all(kProtocolPush, sizeof kProtocolPush - 1);
  protocol_pushed_ = true;
  g_protocol_pushed = 1;
}

void Terminal::pop_keyboard_protocol() {
  if (!protocol_pushed_) return;
  g_protocol_pushed = 0;
  write_all(kProtocolPop, sizeof kProtocolPop - 1);
  protocol_pushed_ = false;
}

void Terminal::end_keyboard_protocol() {
  // The answers to the query come before anything typed after it; wait for
  // them a little so that they reach us and not the shell.
  constexpr std::int64_t kAnswerWaitNs = 100'000'000;
  const std::int64_t until = now_ns() + kAnswerWaitNs;
  while (protocol_asked_ && !attributes_seen_ && now_ns() < until) {
    const std::int64_t left = until - now_ns();
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    const struct timespec ts = {0, static_cast<long>(left)};
    if (ppoll(&in, 1, &ts, nullptr) <= 0 || !(in.revents & POLLIN)) break;
    char buf[256];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    decode(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  pop_keyboard_protocol();
}

bool Terminal::poll_until(std::int64_t t_ns) {
  if (const std::optional<std::int64_t> deadline = decode_deadline(decoder_, decoder_setup_)) {
    t_ns = std::min(t_ns, *deadline);
  }
  std::int64_t remaining = t_ns - now_ns();
  if (remaining <= 0) return false;
  // With no resize signal to wake it, the wait ends in time for the next
  // look at the size (the caller looks again after an early end).
  bool early = false;
  if (look_for_size_ && remaining > kSizeLookNs) {
    remaining = kSizeLookNs;
    early = true;
  }
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
  const struct timespec ts = {static_cast<time_t>(remaining / kNsPerSecond),
                              static_cast<long>(remaining % kNsPerSecond)};
  const int n = ppoll(fds, 2, &ts, nullptr);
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

void Terminal::collect_keys(KeyBuffer& out) {
  service();
  while (!keys_.empty()) out.push(keys_.pop());
}

std::int64_t Terminal::now_ns() {
  return monotonic_ns();
}

void Terminal::sleep_until(std::int64_t t_ns) {
  // Keys and resizes are looked after while waiting; the last stretch is an
  // absolute sleep, so the wait never ends early and never spins.
  while (open_) {
    service();
    if (now_ns() >= t_ns || !display_available()) return;
    // A poll that ran out early for a held Esc: decide it, go on.
    if (!poll_until(t_ns) && !decode_deadline(decoder_, decoder_setup_)) break;
  }
  sleep_until_monotonic(t_ns);
  service();
}

void Terminal::wait_input(std::int64_t t_ns) {
  service();
  if (!keys_.empty() || !open_) return;
  poll_until(t_ns);
  service();
}

bool Terminal::display_available() {
  return !open_ || (rows_ >= kScreenRows && cols_ >= kScreenCols);
}

void Terminal::suspend() {
  // As a stopped program should: the terminal as the shell had it.
  pop_keyboard_protocol();
  endwin();
  clear_if_no_alternate_screen();
  struct sigaction dfl {};
  struct sigaction ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  raise(SIGTSTP);  // stops here until continued
  sigaction(SIGTSTP, &ours, nullptr);
}

void Terminal::resume() {
  // Stopped by any means (SIGSTOP gives no warning), the shell had the
  // terminal meanwhile: its modes, its text on the screen. Curses is told it
  // was away, so that its next update enters the game's screen again
  // (alternate screen, keypad, cursor); the game's modes follow on that
  // screen, then everything is drawn again at whatever size it is now.
  endwin();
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
  if (g_clear_len == 0) return;
  std::fflush(stdout);
  write_all(g_clear, g_clear_len);
}

std::int64_t Terminal::time_of_day_ns() {
  return local_time_of_day_ns();
}

void Terminal::shutdown() {
  if (!open_) return;
  end_keyboard_protocol();
  open_ = false;
  curs_set(1);
  endwin();
  g_armed = 0;
  // Key 9 has cleared the screen already; every other way out (a fault,
  // Ctrl+C behind the notice, a lost terminal) has not.
  clear_if_no_alternate_screen();
  delscreen(as_screen(screen_));
  screen_ = nullptr;
}

}  // namespace platform
