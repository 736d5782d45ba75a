#include "platform/terminal/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix_signals.hpp"
#include "platform/terminal/keyboard_protocol.hpp"

namespace platform::terminal_signals {

namespace {

// Armed while curses owns the terminal: a handler then writes the reset
// sequence and puts the saved tty modes back.
volatile sig_atomic_t g_armed = 0;
// Set while the kitty keyboard protocol's flags are pushed: the handler pops
// them before anything else.
volatile sig_atomic_t g_protocol_pushed = 0;
struct termios g_saved_tty;
bool g_have_saved_tty = false;
char g_reset[512];
std::size_t g_reset_len = 0;
// Clears the screen: the way out on a terminal without an alternate screen,
// where the game's picture would otherwise stay around the shell's prompt.
char g_clear[64];
std::size_t g_clear_len = 0;
// Woken by the signals that the game answers outside the handler. Each
// writes its byte.
int g_pipe[2] = {-1, -1};
constexpr char kResized = 'w';
constexpr char kContinued = 'c';
constexpr char kStopAsked = 't';

void restore_from_signal() {
  if (!g_armed) return;
  g_armed = 0;
  if (g_protocol_pushed) write_all(keyboard_protocol::kPop);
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
  ssize_t ignored = write(g_pipe[1], &byte, 1);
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

void install_one(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void copy_into(char* buf, std::size_t size, std::size_t& len, std::string_view s) {
  len = std::min(size, s.size());
  std::memcpy(buf, s.data(), len);
}

}  // namespace

void write_all(const char* s, std::size_t n) {
  while (n > 0) {
    const ssize_t k = write(STDOUT_FILENO, s, n);
    if (k <= 0) return;
    s += k;
    n -= static_cast<std::size_t>(k);
  }
}

bool install(std::string& error) {
  g_have_saved_tty = tcgetattr(STDIN_FILENO, &g_saved_tty) == 0;
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make the signal pipe: ") + std::strerror(errno);
    return false;
  }
  // A fault handler on a stack of its own: a stack that has overflowed
  // (SIGSEGV at its guard page) has no room left to run it on.
  static char crash_stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = crash_stack;
  alternate.ss_size = sizeof crash_stack;
  sigaltstack(&alternate, nullptr);
  // Every signal that would end the program gives the terminal back first.
  // One the program was started ignoring stays ignored, but for those it
  // always answered (a hang-up is seen on the terminal itself as well).
  for_each_ending_signal([](int sig, bool fault) {
    const bool always = sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT;
    if (!always && !fault && started_ignoring(sig)) return;
    install_one(sig, fault ? on_crash : on_terminate, fault ? SA_ONSTACK : 0);
  });
  install_one(SIGWINCH, on_winch, SA_RESTART);
  install_one(SIGCONT, on_cont, SA_RESTART);
  install_one(SIGTSTP, on_tstp, SA_RESTART);
  return true;
}

void arm(std::string_view reset, std::string_view clear) {
  g_armed = 0;
  copy_into(g_reset, sizeof g_reset, g_reset_len, reset);
  copy_into(g_clear, sizeof g_clear, g_clear_len, clear);
  g_armed = 1;
}

void disarm() {
  g_armed = 0;
}

void set_protocol_pushed(bool pushed) {
  g_protocol_pushed = pushed ? 1 : 0;
}

int wake_fd() {
  return g_pipe[0];
}

Events& Events::operator|=(const Events& more) {
  resized |= more.resized;
  continued |= more.continued;
  stop_asked |= more.stop_asked;
  return *this;
}

Events take_events() {
  Events events;
  char buf[64];
  ssize_t n = 0;
  while ((n = read(g_pipe[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      events.resized |= buf[i] == kResized;
      events.continued |= buf[i] == kContinued;
      events.stop_asked |= buf[i] == kStopAsked;
    }
  }
  return events;
}

void stop_now() {
  struct sigaction dfl {};
  struct sigaction ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  raise(SIGTSTP);  // stops here until continued
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace platform::terminal_signals
