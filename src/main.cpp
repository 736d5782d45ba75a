// The program: a terminal or a window shows the game, SDL plays its tones.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "console/console.hpp"
#include "console/sound_driver.hpp"
#include "platform/audio/sdl_audio.hpp"
#ifdef _WIN32
#include "platform/win_console/win_console.hpp"
#else
#include "platform/terminal/terminal.hpp"
#endif
#include "platform/window/window.hpp"
#include "program/command_line.hpp"
#include "shell/shell.hpp"

namespace {

// Prints text on stdout and makes sure it left: a full disk or a closed pipe
// is an error (status 1), not a silent success.
int print_and_exit(const std::string& text) {
  errno = 0;
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int err = errno;
    std::fprintf(stderr, "glimbortuvaks: write error: %s\n",
                 err != 0 ? std::strerror(err) : "standard output");
    return 1;
  }
  return 0;
}

// The game on an open platform, with sound unless asked for none.
int play(platform::Platform& screen, const program::Options& options) {
  try {
    platform::SdlAudio audio;
    // Without a device (or with --no-sound) the tones keep their timing on
    // the console's clock: the game plays the same, silently.
    const bool dev = options.sound && audio.open();
    console_attach(screen, dev ? audio.driver() : sound::no_device());
    audio.start();
    run_program();
    audio.close();
  } catch (const std::exception& e) {
    screen.fatal(e.what());
  }
  return 0;
}

#ifdef _WIN32
// Started from a console (cmd, PowerShell, Windows Terminal): one that another
// process shares, on standard input and output. Started by a double-click,
// the program has a console of its own, made for it alone: it is let go, so
// that only the window shows.
bool started_from_console() {
  DWORD processes[2];
  const DWORD sharing = GetConsoleProcessList(processes, 2);
  if (sharing == 1) {
    FreeConsole();
    return false;
  }
  DWORD mode = 0;
  return sharing >= 2 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}
#else
bool started_from_console() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const auto parsed =
      program::parse_command_line(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  if (parsed.error) {
    std::fprintf(stderr, "glimbortuvaks: %s\n%s", parsed.error->c_str(), program::kUsage);
    return 2;
  }
  const program::Options& options = parsed.options;
  switch (options.action) {
    case program::Action::help:
      return print_and_exit(program::kUsage);
    case program::Action::version:
      return print_and_exit(std::string("glimbortuvaks ") + GLIM_VERSION + "\n");
    case program::Action::play:
      break;
  }

  // Where to play: as asked, else in the terminal the program runs in, else
  // in a window; with neither, the terminal's Error line says why.
  const bool in_terminal = options.display != program::Display::window && started_from_console();
  if (options.display == program::Display::window ||
      (options.display == program::Display::automatic && !in_terminal)) {
    platform::Window window;
    std::string error;
    if (window.open(error)) return play(window, options);
    if (options.display == program::Display::window) {
      std::fprintf(stderr, "Error: %s\n", error.c_str());
      return 1;
    }
  }
#ifdef _WIN32
  platform::WinConsole term;
#else
  platform::Terminal term;
#endif
  std::string error;
  if (!term.open(error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  return play(term, options);
}
