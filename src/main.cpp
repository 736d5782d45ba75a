// The program: the terminal shows the game, SDL plays its tones.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "platform/audio/sdl_audio.hpp"
#include "platform/terminal/terminal.hpp"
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

  platform::Terminal term;
  std::string error;
  if (!term.open(error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  try {
    platform::SdlAudio audio;
    // Without a device (or with --no-sound) the console keeps the tones'
    // timing on its clock: the game plays the same, silently.
    const bool dev = options.sound && audio.open();
    // Nothing reads the tone records in a real game; keep them from growing.
    console_detail::set_tone_recording(false);
    console_attach(term, dev);
    audio.start();
    run_program();
    audio.close();
  } catch (const std::exception& e) {
    term.fatal(e.what());
  }
  return 0;
}
