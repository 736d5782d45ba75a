/*
 * Judges terminal types by the spelling of their names alone and builds the texts of the refusals,
 * without consulting terminfo. The size-request test builds on the test for xterm's language, and
 * both refusal texts pass the name through the quoting function before it can be printed.
 */
#include "platform/terminal/terminal_type.hpp"

namespace platform {

namespace {
// `family` alone or with a suffix: foot, foot-extra.
bool is_family(std::string_view term, std::string_view family) {
  return term == family ||
         (term.starts_with(family) && term.size() > family.size() && term[family.size()] == '-');
}
}  // namespace

bool speaks_xterm(std::string_view term) {
  if (term.starts_with("xterm-") || term.ends_with("-256color")) return true;
  for (std::string_view family : {"kitty", "alacritty", "foot", "wezterm", "ghostty"}) {
    if (is_family(term, family)) return true;
  }
  return false;
}

bool takes_size_requests(std::string_view term) {
  // Tested first because screen-256color ends in -256color and would pass speaks_xterm below.
  if (term.starts_with("screen") || term.starts_with("tmux")) return false;
  // Plain "xterm" needs the family test: speaks_xterm wants a dash after it.
  return is_family(term, "xterm") || speaks_xterm(term) || term.starts_with("rxvt") ||
         is_family(term, "mlterm") || is_family(term, "st") || is_family(term, "stterm");
}

std::string quoted_type(std::string_view term) {
  std::string out = "\"";
  for (const char c : term) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += c;
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    // High four bits first, then the low four: an escape byte, 0x1b, comes out as \x1b.
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out + "\"";
}

std::string unknown_terminal_message(std::string_view term) {
  return "the terminal type " + quoted_type(term) +
         " is unknown here: install the ncurses-term package, or start the game with "
         "TERM=xterm-256color";
}

std::string no_descriptor_message(std::string_view term) {
  return "cannot read the description of the terminal type " + quoted_type(term) +
         ": no file descriptor is free (the limit on open files, ulimit -n, is too low)";
}

}  // namespace platform
