// The terminal's own key strings from its terminfo entry, for the key
// decoder (platform/key_decoder/key_decoder.hpp).
#pragma once

#include <vector>

#include "platform/key_decoder/key_decoder.hpp"

namespace platform {

// The key strings of the terminal that curses has set up (tigetstr of kcuu1,
// knp, kf1 and the rest), for the keys the game's keyboard has.
std::vector<KeyString> terminfo_key_strings();
// The same for a named terminal type from the terminfo database (tests);
// empty when the type is unknown.
std::vector<KeyString> terminfo_key_strings_for(const char* term);

}  // namespace platform
