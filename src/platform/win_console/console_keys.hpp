// The Windows console's key events as the PC's key texts. A console key event
// carries the key's virtual key code, the character it types (UTF-16, so a
// Unicode character) and the state of Shift, Ctrl and Alt; what Shift, Ctrl
// and Alt make of the key comes from the console's one modifier table
// (console/keys.hpp). Pure: no Windows headers, so every build tests it.
#pragma once

#include <cstdint>
#include <optional>

#include "console/keys.hpp"

namespace win_console {

// The parts of a KEY_EVENT_RECORD (a key pressed) that name the key.
struct KeyEvent {
  std::uint16_t virtual_key = 0;  // VK_*
  char32_t character = 0;         // what the key typed, 0 for none
  bool shift = false;
  bool ctrl = false;  // either Ctrl key
  bool alt = false;   // either Alt key
  // Right Alt with left Ctrl: AltGr on a European layout, whose characters
  // (@, {, the euro sign) are plain characters, not Ctrl or Alt with a key.
  bool alt_gr = false;
};

// The key text the PC gives for the key, or nothing: a modifier alone, a key
// the PC's keyboard does not have (F11, F12, the Windows keys), a character
// outside code page 437.
std::optional<Text> key_text(const KeyEvent& key);

}  // namespace win_console
