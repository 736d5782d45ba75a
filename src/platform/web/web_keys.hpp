// Keys between the game and the page: key texts as the page's key numbers,
// the named keys the page turns key events into, and offers of keys as the
// page receives them. Pure (no Emscripten), so the native tests check it.
#pragma once

#include <string>
#include <vector>

#include "console/console.hpp"

namespace web {

// The page's key numbers: a character code 0..255, or 256 + a scan code for a
// key without a character; -1 for a text that is no key.
int page_key_number(const Text& key);
// The way back: the key text of a page key number, empty for none.
Text page_key_text(int number);
// The modifiers of a key event as the page passes them (bits).
namespace key_event {
inline constexpr int kShift = 1;
inline constexpr int kCtrl = 2;
inline constexpr int kAlt = 4;
inline constexpr int kMeta = 8;
inline constexpr int kComposing = 16;
inline constexpr int kAltGraph = 32;
}  // namespace key_event
// The page key number of a key press (a KeyboardEvent's key and code, its
// modifiers in key_event's bits), or -1 for a key the game has no text for
// or that stays the browser's: Alt with anything (AltGr types), Meta, a
// composition, Tab, F5, F11, F12, Ctrl+R/L/F/T/W/N/P. The named keys (DOM
// names: "Enter", "ArrowUp", "F1".."F10"...) and Shift and Ctrl with any key
// go through the one PC key table, so Ctrl with a key the PC gives nothing
// for is a refused key (it beeps). Ctrl with a key whose character the
// layout changes or hides counts as the US key in its place.
int page_key_of_event(const std::string& key, const std::string& code, int modifiers);
// What a key gives with Shift, Ctrl and Alt held, by the one PC key table
// (console/keys.hpp), as a page key number, -1 for nothing. `kind` says
// what `value` is: 0 the character the key types on a US keyboard (or
// Enter 13, Esc 27, Backspace 8, Tab 9), 1 the scan code of a key without a
// character, 2 a keypad operator's character. `mods`: 1 Shift, 2 Ctrl, 4 Alt.
int page_pc_key(int kind, int value, int mods);
// The USB place (HID usage, as console/keys.hpp's us_character_at takes) of a
// key of the main block by its KeyboardEvent.code ("KeyA", "Digit1",
// "Minus"...); 0 for any other.
int usage_of_code(const std::string& code);
// An offer of keys as the page receives it (JSON, strings in UTF-8, each
// caption and label the game's own): [{"key": 65, "caption": "<caption>",
// "label": "<label>", "any": false}, ...]
std::string offer_json(const std::vector<OfferedKey>& keys);

}  // namespace web
