// What to do with a terminal type that has no terminfo entry here (a
// terminal's own type over ssh to a machine without its entry): the types of
// terminals that speak xterm's language play as xterm-256color; any other
// gets an Error line that names the fix.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The type that stands in for one that speaks xterm's language.
inline constexpr const char* kXtermFallback = "xterm-256color";

// True for xterm-*, *-256color, and the types of kitty, alacritty, foot,
// wezterm and ghostty (each alone or with a -suffix: foot-extra).
bool speaks_xterm(std::string_view term);

// True for the types of terminal windows that take xterm's request to
// resize the window (CSI 8 ; rows ; cols t): xterm's language, rxvt, mlterm,
// st (stterm); not the multiplexers (screen, tmux), whose size is their window's.
bool takes_size_requests(std::string_view term);

// A type as an Error line shows it, in double quotes: every byte outside
// printable ASCII (an escape sequence, a control, a byte of another set) and
// the backslash written as \xNN, so that a name can never act on the
// terminal it is printed to.
std::string quoted_type(std::string_view term);

// The Error line's text for a type that has no entry and no stand-in.
std::string unknown_terminal_message(std::string_view term);
// The Error line's text where the type's entry could not be read for want
// of a free file descriptor (the limit on open files reached).
std::string no_descriptor_message(std::string_view term);

}  // namespace platform
