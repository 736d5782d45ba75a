// The signals whose default action ends a program (with or without a core
// dump): a native backend that changes the terminal or the display catches
// each of them, so that no way out leaves them changed. The status stays the
// shell's 128 + the signal.
#pragma once

#include <signal.h>

namespace platform {

// Signals sent from outside or by the kernel's limits: the handler restores
// and ends the program with status 128 + the signal.
inline constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGIO,   SIGSTKFLT, SIGPWR,
};
// Faults of the program itself: the handler restores, then the signal is
// raised again with its default action (a core dump where enabled).
inline constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGTRAP, SIGSYS};

// Calls `f(sig, fault)` for every signal that ends a program by default: the
// two lists above, then the real-time signals (all of them end a program).
template <class F>
void for_each_ending_signal(F f) {
  for (int sig : kEndingSignals) f(sig, false);
  for (int sig : kFaultSignals) f(sig, true);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig, false);
}

// True when the program was started with `sig` ignored (nohup, a shell's
// trap ''): such a signal stays ignored.
inline bool started_ignoring(int sig) {
  struct sigaction old {};
  return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace platform
