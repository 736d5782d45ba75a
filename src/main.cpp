// The program: the terminal shows the game, SDL plays its tones.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "platform/audio/sdl_audio.hpp"
#include "platform/terminal/terminal.hpp"
#include "shell/shell.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: glimbortuvaks [--help | --version]\n"
    "Horse-race betting game for an 80 x 25 colour terminal.\n"
    "Started without arguments it plays; keys 1, 2 and 9 choose in the menu.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("glimbortuvaks %s\n", GLIM_VERSION);
      return 0;
    }
    std::fprintf(stderr, "glimbortuvaks: unknown argument '%s'\n%s", argv[1], kUsage);
    return 2;
  }

  platform::Terminal term;
  std::string error;
  if (!term.open(error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  try {
    platform::SdlAudio audio;
    const bool dev = audio.open();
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
