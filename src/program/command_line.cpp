/*
 * Reads the arguments in a single pass from left to right and stops at the first one that is
 * wrong, so of two mistakes only the earlier is reported. Each argument first sets its option or
 * is refused, then is checked against --help and --version, which must be the sole argument.
 */
#include "program/command_line.hpp"

#include <string_view>

namespace program {

const char* const kUsage =
    "Usage: glimbortuvaks [--window | --terminal] [--no-sound]\n"
    "       glimbortuvaks --help | --version\n"
    "Horse-race betting game for the 80 x 25 colour text screen.\n"
    "Started without arguments it plays in the terminal it was started from, or\n"
    "in a window of its own when it has no terminal and a display is there;\n"
    "keys 1, 2 and 9 choose in the menu.\n"
    "\n"
    "  --window    play in a window (Alt+Enter or F11: full screen, F12: 4:3 or\n"
    "              square pixels)\n"
    "  --terminal  play in the terminal\n"
    "  --no-sound  play silently, with the same timing\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n";

namespace {

// An option that only prints (--help, --version) stands alone.
bool stands_alone(Action action) {
  return action != Action::play;
}

std::string quoted(std::string_view arg) {
  std::string text;
  text.reserve(arg.size() + 2);
  text.append(1, '\'').append(arg).append(1, '\'');
  return text;
}

std::string not_with(std::string_view arg, std::string_view other) {
  return quoted(arg) + " cannot be combined with " + quoted(other);
}

}  // namespace

ParsedCommandLine parse_command_line(std::span<const char* const> args) {
  ParsedCommandLine parsed;
  Options& o = parsed.options;
  // Returns a copy of `parsed`, so the options read before the mistake are still in it beside the
  // message.
  auto wrong = [&](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  // The first option that stands alone, to name in an error about another.
  std::string_view alone;
  // The first option that may go with others, kept so that a later --help or --version can name
  // what it clashes with.
  std::string_view first_other;
  for (const char* arg_c : args) {
    const std::string_view arg = arg_c;
    Action action = Action::play;
    if (arg == "--help") {
      action = Action::help;
    } else if (arg == "--version") {
      action = Action::version;
    } else if (arg == "--no-sound") {
      o.sound = false;
    } else if (arg == "--window" || arg == "--terminal") {
      const Display d = arg == "--window" ? Display::window : Display::terminal;
      // Repeating the same choice passes; only the opposite one is refused, since `automatic` here
      // means that none was given yet.
      if (o.display != Display::automatic && o.display != d) {
        return wrong(not_with(arg, d == Display::window ? "--terminal" : "--window"));
      }
      o.display = d;
    } else if (arg.starts_with("-") && arg != "-") {
      // A lone "-" does not come here: it falls to the last branch and is reported as an
      // unexpected argument.
      return wrong("unknown option " + quoted(arg));
    } else {
      return wrong("unexpected argument " + quoted(arg));
    }

    if (stands_alone(action)) {
      // A second one is refused even when it is the same: "--help --help" gives an error that
      // names '--help' twice.
      if (!alone.empty()) {
        return wrong(not_with(arg, alone));
      }
      if (!first_other.empty()) {
        return wrong(not_with(first_other, arg));
      }
      alone = arg;
      o.action = action;
    } else if (!alone.empty()) {
      return wrong(not_with(arg, alone));
    } else if (first_other.empty()) {
      first_other = arg;
    }
  }
  return parsed;
}

}  // namespace program
