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
  // Right Alt with a character key: on many layouts that is AltGr, which
  // types a character of its own (é on US-International, @ on German); only
  // the text input that follows tells it from Alt.
  bool alt_gr_possible = false;
  // The character the key types without modifiers (for that comparison).
  char32_t plain = 0;
  WindowCommand command = WindowCommand::kNone;
};

// A key press (SDL_KEYDOWN, repeats included).
KeyPress decode_key_press(const SDL_Keysym& key);

// A text input event (UTF-8): the key texts of its characters, in order;
// characters with no code page 437 code are left out.
std::vector<Text> decode_text_input(const char* utf8);

// The key texts of a stream of key presses and text inputs, in order. Right
// Alt with a key is held back until its text input shows what it was: the
// key's own character (or none) makes it Alt and the key text 0 and a scan
// code; another character was typed with AltGr and is that character.
class KeyboardDecoder {
 public:
  // Each appends the key texts for the game to `out`.
  WindowCommand key_press(const SDL_Keysym& key, std::vector<Text>& out);
  void text_input(const char* utf8, std::vector<Text>& out);
  // Any other event, or the end of the events at hand: a held-back Right Alt
  // key with no text after it was Alt.
  void flush(std::vector<Text>& out);

 private:
  bool swallow_text_ = false;
  bool held_ = false;
  std::optional<Text> held_key_;
  char32_t held_plain_ = 0;
};

}  // namespace window
