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
// The named keys the page turns key events into (DOM key names, "Enter",
// "ArrowUp", "F1"...), as JSON: {"Enter": 13, "ArrowUp": 328, ...}.
std::string page_key_table_json();
// What a key gives with Shift, Ctrl and Alt held, by the one PC key table
// (console/keys.hpp), as a page key number, -1 for nothing. `kind` says
// what `value` is: 0 the character the key types on a US keyboard (or
// Enter 13, Esc 27, Backspace 8, Tab 9), 1 the scan code of a key without a
// character, 2 a keypad operator's character. `mods`: 1 Shift, 2 Ctrl, 4 Alt.
int page_pc_key(int kind, int value, int mods);
// An offer of keys as the page receives it (JSON, strings in UTF-8, each
// caption and label the game's own): [{"key": 65, "caption": "<caption>",
// "label": "<label>", "any": false}, ...]
std::string offer_json(const std::vector<OfferedKey>& keys);

}  // namespace web
