// The terminal's own key strings, from the terminfo database.
#include "platform/terminal/terminfo_keys.hpp"

#include <unistd.h>

#include <cstring>

// Must stand before curses.h, which reads it to decide whether to declare its wide-character
// interface.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace platform {

namespace {

struct Capability {
  const char* name;
  Text key;
};

// Built once, on the first call. Several capabilities may name one key: khome and ka1 both give
// Home.
const std::vector<Capability>& capabilities() {
  using namespace scan_code;
  static const std::vector<Capability> caps = [] {
    std::vector<Capability> c = {
        {"kcuu1", extended_key(kUp)},
        {"kcud1", extended_key(kDown)},
        {"kcub1", extended_key(kLeft)},
        {"kcuf1", extended_key(kRight)},
        {"khome", extended_key(kHome)},
        {"kend", extended_key(kEnd)},
        {"kpp", extended_key(kPageUp)},
        {"knp", extended_key(kPageDown)},
        {"kich1", extended_key(kInsert)},
        {"kdch1", extended_key(kDelete)},
        {"ka1", extended_key(kHome)},
        {"ka3", extended_key(kPageUp)},
        {"kc1", extended_key(kEnd)},
        {"kc3", extended_key(kPageDown)},
        {"kcbt", extended_key(kShiftTab)},
        {"kent", Text("\r")},
        {"kbs", Text("\b")},
    };
    static const char* const kF[] = {"kf1", "kf2", "kf3", "kf4", "kf5",
                                     "kf6", "kf7", "kf8", "kf9", "kf10"};
    for (int f = 0; f < 10; ++f) {
      // Relies on the scan codes of F1 to F10 being consecutive.
      c.push_back({kF[f], extended_key(static_cast<std::uint8_t>(kF1 + f))});
    }
    return c;
  }();
  return caps;
}

}  // namespace

std::vector<KeyString> terminfo_key_strings() {
  std::vector<KeyString> out;
  for (const Capability& cap : capabilities()) {
    const char* s = tigetstr(cap.name);
    // tigetstr answers null for a string the entry lacks and -1 for a name that is no string
    // capability; neither may be read as text.
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
    // Only escape sequences: single bytes decode the same on every terminal.
    if (s[0] != '\x1b' || s[1] == '\0') continue;
    // The bytes are copied because the string belongs to the loaded terminal entry, which
    // terminfo_key_strings_for frees before it returns.
    out.push_back({std::string(s), cap.key});
  }
  return out;
}

std::vector<KeyString> terminfo_key_strings_for(const char* term) {
  TERMINAL* saved = cur_term;
  // With a status to write to, setupterm returns on failure instead of printing a message and
  // ending the process.
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    set_curterm(saved);
    return {};
  }
  std::vector<KeyString> out = terminfo_key_strings();
  // The earlier terminal is made current again before the loaded one is freed, so cur_term never
  // points at freed memory.
  TERMINAL* loaded = set_curterm(saved);
  del_curterm(loaded);
  return out;
}

}  // namespace platform
