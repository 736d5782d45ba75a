// Turning what curses reads (wget_wch) into the game's key texts.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.hpp"

namespace platform {

// `status` is wget_wch's result (OK for a character, KEY_CODE_YES for a
// function key, ERR for nothing) and `value` the character or key code it
// stored. Gives the key text: one character (Enter 13, Backspace 8, Tab 9,
// Esc 27, Ctrl+letter 1..26, typed non-ASCII as its code page 437 code), or
// code 0 and the PC scan code for keys without a character. Keys the game's
// keyboard has no text for (mouse, resize, unknown) give nothing.
std::optional<Text> decode_curses_key(int status, std::uint32_t value);

}  // namespace platform
