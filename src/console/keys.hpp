// The PC keyboard as the console sees it: the BIOS scan codes of the keys
// that give no character, and the keyboard buffer that holds typed keys until
// the game polls them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "console/ring.hpp"

// A text is a byte string of code page 437 codes (console.hpp says the same).
using Text = std::string;

// Scan codes the BIOS reports after code 0 for keys without a character.
namespace scan_code {
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1..F10: 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10: 94..103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt+F1..F10: 104..113
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPageDown = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kAlt1 = 120;  // Alt+1..Alt+9 are 120..128, Alt+0 129
inline constexpr std::uint8_t kAlt0 = 129;
inline constexpr std::uint8_t kCtrlPageUp = 132;

// The scan code of a letter key, 'A'..'Z' (Alt with a letter reports it):
// the keyboard's rows Q..P from 16, A..L from 30, Z..M from 44.
constexpr std::uint8_t of_letter(char upper) {
  constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr std::uint8_t kFirst[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; kRows[r][i] != '\0'; ++i) {
      if (kRows[r][i] == upper) return static_cast<std::uint8_t>(kFirst[r] + i);
    }
  }
  return 0;
}
}  // namespace scan_code

// The key text of a key without a character: code 0, then its scan code.
inline Text extended_key(std::uint8_t scan) {
  return Text{'\0', static_cast<char>(scan)};
}

// The PC's keyboard buffer: at most 15 keys wait, oldest first. A key that
// arrives while 15 wait is lost without a sound, as on the PC; no key that
// fits is ever lost or reordered. Every platform delivers its keys into one.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Adds a key behind the others; false (and the key is dropped) when full.
  bool push(Text key) {
    if (keys_.push(std::move(key))) return true;
    ++dropped_;
    return false;
  }
  bool empty() const { return keys_.empty(); }
  bool full() const { return keys_.full(); }
  std::size_t size() const { return keys_.size(); }
  // The oldest key, removed; the buffer must not be empty.
  Text pop() { return keys_.pop(); }
  void clear() { keys_.clear(); }
  // How many keys were dropped because the buffer was full.
  std::uint64_t dropped() const { return dropped_; }

 private:
  FixedRing<Text, kCapacity> keys_;
  std::uint64_t dropped_ = 0;
};

// A typed character the PC has no code page 437 code for (ø, €), or Alt with
// a character of no key of the US keyboard: 0 and 0, a key no screen of the
// game acts on, so it is refused with a beep as every other key the screen
// does not take. (The PC's own buffer holds 0 and 0 only for Ctrl+Break,
// which the game takes nowhere either.)
inline Text key_without_code() {
  return Text(2, '\0');
}

// ---- What Shift, Ctrl and Alt make of a key on the PC's keyboard ------------
// One table for every front end: the enhanced keyboard's BIOS codes where it
// has one; where it gives nothing for Ctrl with a key, 0 and the key's scan
// code, a key no screen of the game acts on (so it beeps as a refused key).

namespace scan_code {
inline constexpr std::uint8_t kEsc = 1;         // Alt+Esc gives 0, 1
inline constexpr std::uint8_t kCtrl2 = 3;       // Ctrl+2 gives 0, 3 (the NUL character)
inline constexpr std::uint8_t kBackspace = 14;  // Alt+Backspace gives 0, 14
inline constexpr std::uint8_t kEnter = 28;      // Alt+Enter gives 0, 28
inline constexpr std::uint8_t kKeypadStar = 55;
inline constexpr std::uint8_t kKeypadMinus = 74;
inline constexpr std::uint8_t kKeypadPlus = 78;
inline constexpr std::uint8_t kAltMinus = 130;
inline constexpr std::uint8_t kAltEquals = 131;
inline constexpr std::uint8_t kCtrlUp = 141;
inline constexpr std::uint8_t kCtrlKeypadMinus = 142;
inline constexpr std::uint8_t kCtrlKeypadPlus = 144;
inline constexpr std::uint8_t kCtrlDown = 145;
inline constexpr std::uint8_t kCtrlInsert = 146;
inline constexpr std::uint8_t kCtrlDelete = 147;
inline constexpr std::uint8_t kCtrlTab = 148;
inline constexpr std::uint8_t kCtrlKeypadSlash = 149;
inline constexpr std::uint8_t kCtrlKeypadStar = 150;
inline constexpr std::uint8_t kAltHome = 151;
inline constexpr std::uint8_t kAltUp = 152;
inline constexpr std::uint8_t kAltPageUp = 153;
inline constexpr std::uint8_t kAltLeft = 155;
inline constexpr std::uint8_t kAltRight = 157;
inline constexpr std::uint8_t kAltEnd = 159;
inline constexpr std::uint8_t kAltDown = 160;
inline constexpr std::uint8_t kAltPageDown = 161;
inline constexpr std::uint8_t kAltInsert = 162;
inline constexpr std::uint8_t kAltDelete = 163;
inline constexpr std::uint8_t kAltKeypadSlash = 164;
inline constexpr std::uint8_t kAltTab = 165;

// The scan code of the key of the main block that types `c` on a US
// keyboard, with or without Shift ('a' and 'A' are 30, '2' and '@' are 3,
// Space 57); 0 for any other character.
std::uint8_t of_character(char c);
}  // namespace scan_code

// What the key at a place of the main block types on a US keyboard without
// Shift ('a' for the place of A, '-' for the one right of 0), by the place's
// USB HID usage (4 for A ... 56 for /, 44 Space: SDL's scan codes are these
// numbers); 0 for a place with no character.
char us_character_at(int usage);

// The modifier keys held with a key.
struct KeyMods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// A key of the main block with Ctrl or Alt held (Alt counts first, as in the
// BIOS): `c` is what the key types on a US keyboard (either case), or one of
// Enter '\r', Esc '\x1b', Backspace '\b', Tab '\t'. Ctrl+letter is 1..26,
// Ctrl+2 0 and 3, Ctrl+6 30, Ctrl+- 31, Ctrl+[ 27, Ctrl+\ 28, Ctrl+] 29,
// Ctrl+Enter 10, Ctrl+Backspace 127, Ctrl+Tab 0 and 148; Alt+letter or
// punctuation 0 and its scan code, Alt+1..Alt+0 120..129, Alt+- 130, Alt+= 131,
// Alt+Enter, Alt+Esc, Alt+Backspace, Alt+Tab 0 and 28, 1, 14, 165; Space stays
// Space. Without Ctrl and Alt: Shift+Tab 0 and 15, Enter, Esc, Backspace, Tab
// and characters themselves. Nothing for a character of no such key.
std::optional<Text> pc_character_key(char c, KeyMods mods);

// A key without a character, by its scan code (F1..F10 and the grey keys),
// with modifiers: F1..F10 with Shift, Ctrl or Alt have codes of their own;
// the grey keys with Ctrl or Alt too, with Shift they are themselves.
// Nothing for another scan code.
std::optional<Text> pc_function_key(std::uint8_t scan, KeyMods mods);

// An operator key of the numeric keypad ('/', '*', '-', '+') with Ctrl or Alt
// (without, it types its character).
std::optional<Text> pc_keypad_operator_key(char op, KeyMods mods);

// The grey key a digit key of the numeric keypad doubles as ('0' Insert, '1'
// End, ... '9' PageUp, '.' Delete); 0 for '5', which has none.
std::uint8_t keypad_grey_scan(char digit);

// A digit key of the numeric keypad ('0'..'9', or '.' for its point): with
// Alt nothing (Alt with digits is the PC's way of typing a code by its
// number), with Ctrl its grey key with Ctrl, else its character where it
// `types` (Num Lock on, or off with Shift: the front end decides) and its
// grey key where not. Nothing for the 5 as a grey key.
std::optional<Text> pc_keypad_digit_key(char digit, KeyMods mods, bool types);
