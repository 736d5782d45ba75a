// The terminal's setup: its type (a terminfo entry, a stand-in for one that
// speaks xterm's language, the refusals that name the fix), its locale and
// character set (the start-up round's probe), curses started at a bounded
// size, and the modes the game plays in.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "platform/terminal/eight_bit.hpp"
#include "platform/terminal/library_messages.hpp"
#include "platform/terminal/screen_size.hpp"
#include "platform/terminal/signals.hpp"
#include "platform/terminal/terminal.hpp"
#include "platform/terminal/terminal_type.hpp"

namespace platform {

namespace {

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
  // Where it does, curses speaks UTF-8 to it (in the user's locale where
  // that is UTF-8, else in the first of kUtf8Locales the system has). Where
  // it moves two columns for a two-byte character it is 8-bit: the game is
  // drawn in the locale's own set (ASCII where the locale is UTF-8), with the
  // line-drawing set and reverse video for what that set lacks.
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

}  // namespace platform
