// The program's command line: argv in, the options to run with or the one
// argument that is wrong out. Pure: prints nothing, so tests can call it.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace program {

// What the program does after reading its arguments.
enum class Action {
  play,     // the game
  help,     // print the usage and exit
  version,  // print the version and exit
};

// Where the game is shown.
enum class Display {
  automatic,  // a terminal on stdin and stdout, else a window when a display is there
  window,     // --window
  terminal,   // --terminal
};

struct Options {
  Action action = Action::play;
  // False with --no-sound: the tones keep their timing on the clock, and no
  // sound device is opened.
  bool sound = true;
  Display display = Display::automatic;
};

struct ParsedCommandLine {
  Options options;
  // Set when an argument is wrong: a message that names it, for example
  // "unknown option '--bogus'". The options are then not to be used.
  std::optional<std::string> error;
};

// Reads the arguments after the program's name.
ParsedCommandLine parse_command_line(std::span<const char* const> args);

// The text --help prints.
extern const char* const kUsage;

}  // namespace program
