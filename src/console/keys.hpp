// The PC keyboard as the console sees it: the BIOS scan codes of the keys
// that give no character, and the keyboard buffer that holds typed keys until
// the game polls them.
#pragma once

#include <cstddef>
#include <cstdint>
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
