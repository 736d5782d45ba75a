// The window's keyboard: SDL key and text events turned into the PC's key
// texts. Keys that make a character arrive as text input (letters after
// Shift and Caps Lock, digits, Space, é as code 130); the others as key
// presses: Enter, Esc, Backspace, Tab, Ctrl+letter, the extended keys with
// their BIOS scan codes and Alt+key as 0 and a scan code. A few keys belong to
// the window itself and never reach the game.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <optional>
#include <vector>

#include "console/console.hpp"

namespace window {

enum class WindowCommand { kNone, kToggleFullscreen, kToggleAspect };

struct KeyPress {
  // The key text for the game, if the press makes one.
  std::optional<Text> key;
  // The text input SDL sends for this press must be dropped: the press has
  // already given its key text (Alt+A, Ctrl+A) or was the window's own.
  bool swallow_text = false;
  WindowCommand command = WindowCommand::kNone;
};

// A key press (SDL_KEYDOWN, repeats included).
KeyPress decode_key_press(const SDL_Keysym& key);

// A text input event (UTF-8): the key texts of its characters, in order;
// characters with no code page 437 code are left out.
std::vector<Text> decode_text_input(const char* utf8);

}  // namespace window
