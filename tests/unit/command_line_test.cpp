// The command line: each argument list gives its options, or an error that
// names the argument at fault.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program/command_line.hpp"

namespace {

using program::Action;

// The lists hold no program name: an empty one stands for a start without arguments.
program::ParsedCommandLine parse(const std::vector<const char*>& args) {
  return program::parse_command_line(args);
}

// Repeating --no-sound or --window is accepted and changes nothing, unlike a repeated --help,
// which the next test expects to fail.
TEST(CommandLine, AcceptedArgumentsGiveTheirOptions) {
  struct Case {
    std::vector<const char*> args;
    Action action;
    bool sound;
    // Rows that leave this out expect the display to stay automatic, so they also check that
    // --no-sound, --help and --version do not touch it.
    program::Display display = program::Display::automatic;
  };
  const std::vector<Case> cases = {
      {{}, Action::play, true},
      {{"--no-sound"}, Action::play, false},
      {{"--no-sound", "--no-sound"}, Action::play, false},
      {{"--help"}, Action::help, true},
      {{"--version"}, Action::version, true},
      {{"--window"}, Action::play, true, program::Display::window},
      {{"--terminal", "--no-sound"}, Action::play, false, program::Display::terminal},
      {{"--window", "--window"}, Action::play, true, program::Display::window},
  };
  for (const Case& c : cases) {
    const auto parsed = parse(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args.front();
    // The message is evaluated only when the check fails, so the error is dereferenced only when
    // there is one. A failure here ends the whole test, leaving the remaining rows unchecked.
    ASSERT_FALSE(parsed.error) << what << ": " << *parsed.error;
    EXPECT_EQ(parsed.options.action, c.action) << what;
    EXPECT_EQ(parsed.options.sound, c.sound) << what;
    EXPECT_EQ(parsed.options.display, c.display) << what;
  }
}

// A dash with something after it counts as an option, while a lone dash, an empty text or a plain
// word is an unexpected argument. Where two options clash, the later one is usually named, but
// --no-sound before --version is itself the one reported.
TEST(CommandLine, EachErrorNamesTheWrongArgument) {
  struct Case {
    std::vector<const char*> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-h"}, "unknown option '-h'"},
      {{"--help=1"}, "unknown option '--help=1'"},
      {{"--HELP"}, "unknown option '--HELP'"},
      {{"x"}, "unexpected argument 'x'"},
      {{"-"}, "unexpected argument '-'"},
      {{""}, "unexpected argument ''"},
      // The argument after a good option is the wrong one, not the option.
      {{"--help", "extra"}, "unexpected argument 'extra'"},
      {{"--version", "--bogus"}, "unknown option '--bogus'"},
      {{"--no-sound", "x"}, "unexpected argument 'x'"},
      // --help and --version stand alone, in either order.
      {{"--help", "--version"}, "'--version' cannot be combined with '--help'"},
      {{"--version", "--help"}, "'--help' cannot be combined with '--version'"},
      {{"--help", "--help"}, "'--help' cannot be combined with '--help'"},
      {{"--help", "--no-sound"}, "'--no-sound' cannot be combined with '--help'"},
      {{"--no-sound", "--version"}, "'--no-sound' cannot be combined with '--version'"},
      // One place to play in.
      {{"--window", "--terminal"}, "'--terminal' cannot be combined with '--window'"},
      {{"--terminal", "--window"}, "'--window' cannot be combined with '--terminal'"},
      {{"--help", "--window"}, "'--window' cannot be combined with '--help'"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse(c.args);
    // Stops the test before the next line would dereference an error that is not there.
    ASSERT_TRUE(parsed.error) << c.error;
    // Compares the full text, so rewording a message in the parser means changing these rows too.
    EXPECT_EQ(*parsed.error, c.error);
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = program::kUsage;
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix check.
  EXPECT_EQ(usage.rfind("Usage: glimbortuvaks", 0), 0u);
  // This list is kept by hand: a new option is checked against the usage text only once it is
  // added here.
  for (const char* option : {"--window", "--terminal", "--no-sound", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
