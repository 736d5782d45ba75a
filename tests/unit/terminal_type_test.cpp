// Terminal types without a terminfo entry: those of terminals that speak
// xterm's language stand in as xterm-256color, the rest are refused with a
// line that names the fix.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminal_type.hpp"

namespace {

using platform::speaks_xterm;

TEST(TerminalType, WhichTypesSpeakXterm) {
  struct Case {
    const char* term;
    bool xterm;
  };
  // A name such as foot counts alone or followed by a dash, so footer and kittycat fail, and
  // my-alacritty fails because the name must come first. Plain xterm is the exception: it needs
  // the dash. The ending -256color is enough even with nothing before it.
  const Case cases[] = {
      {"xterm-kitty", true},   {"xterm-ghostty", true},
      {"xterm-direct", true},  {"tmux-256color", true},
      {"rxvt-256color", true}, {"kitty", true},
      {"kitty-direct", true},  {"alacritty", true},
      {"foot", true},          {"foot-extra", true},
      {"wezterm", true},       {"ghostty", true},
      {"xterm", false},        {"footer", false},
      {"kittycat", false},     {"vt100", false},
      {"linux", false},        {"screen", false},
      {"-256color", true},     {"xterm-", true},
      {"256color", false},     {"", false},
      {"my-alacritty", false}, {"wezterm-", true},
  };
  for (const Case& c : cases) EXPECT_EQ(speaks_xterm(c.term), c.xterm) << c.term;
}

TEST(TerminalType, WhichTypesAreAskedForTheSize) {
  struct Case {
    const char* term;
    bool asked;
  };
  // The rule differs from that of speaks_xterm: plain xterm is true here and false there,
  // tmux-256color the reverse. The start of the name decides, not a -256color ending.
  const Case cases[] = {
      {"xterm", true},
      {"xterm-256color", true},
      {"xterm-kitty", true},
      {"rxvt-unicode", true},
      {"rxvt", true},
      {"mlterm", true},
      {"st-256color", true},
      {"st", true},
      {"foot", true},
      {"screen", false},
      {"screen-256color", false},
      {"tmux-256color", false},
      {"linux", false},
      {"vt100", false},
      {"stterm", true},
      {"dumb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::takes_size_requests(c.term), c.asked) << c.term;
}

TEST(TerminalType, TheRefusalNamesBothFixes) {
  const std::string line = platform::unknown_terminal_message("vt-nowhere");
  EXPECT_NE(line.find("\"vt-nowhere\""), std::string::npos) << line;
  EXPECT_NE(line.find("ncurses-term"), std::string::npos) << line;
  EXPECT_NE(line.find("TERM=xterm-256color"), std::string::npos) << line;
  // No newline even at the end, so a caller that wants one adds it.
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// A type is printed as text, never as what its bytes would do on the
// terminal: escapes, controls, bytes above ASCII and the backslash as \xNN.
TEST(TerminalType, TypesArePrintedEscaped) {
  struct Case {
    std::string term;
    const char* shown;
  };
  // Escaping goes byte by byte, so a two-byte UTF-8 letter gives two escapes. The length 6 keeps
  // the zero byte inside the string. The literal is split after \x9b because a hex escape would
  // take in the digits 31 as well.
  const Case cases[] = {
      {"xterm-256color", "\"xterm-256color\""},
      {"xterm\x1b[2J", "\"xterm\\x1b[2J\""},
      {"a\x9b"
       "31mb",
       "\"a\\x9b31mb\""},
      {std::string("nul\0in", 6), "\"nul\\x00in\""},
      {"tab\there\x7f", "\"tab\\x09here\\x7f\""},
      {"back\\slash \"quote\"", "\"back\\x5cslash \"quote\"\""},
      {"caf\xc3\xa9", "\"caf\\xc3\\xa9\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::quoted_type(c.term), c.shown) << c.shown;
  // Both messages must quote the type. The missing raw escape alone would also hold if the type
  // were left out, so the escaped form is looked for too.
  for (const std::string& line : {platform::unknown_terminal_message("xterm\x1b[2J"),
                                  platform::no_descriptor_message("xterm\x1b[2J")}) {
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    EXPECT_NE(line.find("\"xterm\\x1b[2J\""), std::string::npos) << line;
  }
}

}  // namespace
