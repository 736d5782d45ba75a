#include "platform/terminal/terminal_type.hpp"

namespace platform {

bool speaks_xterm(std::string_view term) {
  if (term.starts_with("xterm-") || term.ends_with("-256color")) return true;
  for (std::string_view family : {"kitty", "alacritty", "foot", "wezterm", "ghostty"}) {
    if (term == family) return true;
    if (term.starts_with(family) && term.size() > family.size() && term[family.size()] == '-') {
      return true;
    }
  }
  return false;
}

std::string unknown_terminal_message(std::string_view term) {
  return "the terminal type \"" + std::string(term) +
         "\" is unknown here: install the ncurses-term package, or start the game with "
         "TERM=xterm-256color";
}

}  // namespace platform
