#include "platform/terminal/library_messages.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace platform::library_messages {

namespace {

bool g_quiet = false;

bool same_terminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) &&
         sa.st_rdev == sb.st_rdev;
}

}  // namespace

void quiet() {
  if (g_quiet || !same_terminal(STDOUT_FILENO, STDERR_FILENO)) return;
  // One descriptor for a moment: the terminal itself stays reachable through
  // standard output, so none is kept to give it back.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  g_quiet = ::dup2(null, STDERR_FILENO) == STDERR_FILENO;
  ::close(null);
}

void restore() {
  if (!g_quiet) return;
  g_quiet = false;
  std::fflush(stderr);
  ::dup2(STDOUT_FILENO, STDERR_FILENO);
}

}  // namespace platform::library_messages
