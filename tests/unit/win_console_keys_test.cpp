// The Windows console's key events as the PC's key texts: characters through
// code page 437, Ctrl and Alt by the key whatever the layout types, AltGr's
// characters as characters, the function and grey keys by their BIOS codes,
// and the keys the PC did not have give nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win_console/console_keys.hpp"

namespace {

using win_console::KeyEvent;

// Flags default to not held, so a row names only the modifiers up to the last one it sets: false,
// true is Ctrl and false, false, true is Alt. Windows reports AltGr as Ctrl and Alt together,
// which is why the AltGr rows set all three of ctrl, alt and alt_gr.
KeyEvent key(std::uint16_t vk, char32_t ch, bool shift = false, bool ctrl = false, bool alt = false,
             bool alt_gr = false) {
  // Filled by position: the order here must stay that of KeyEvent's members, as four neighbouring
  // bools swapped would still compile.
  return KeyEvent{vk, ch, shift, ctrl, alt, alt_gr};
}

// One virtual key can give different texts by what is held with it. 0xDE typing é gives the
// character's code 130 (\x82), yet with Alt it gives 0 and 40, the code of its place. Likewise '2'
// with Ctrl gives 0 and 3, but with AltGr it gives the @ it typed.
TEST(WinConsoleKeys, KeyEventsGiveThePcsKeyTexts) {
  struct Case {
    const char* what;
    KeyEvent event;
    // nullopt means that the key gives nothing, which is not the same as an empty text.
    std::optional<Text> want;
  };
  // A character of 0 stands for a key that types none, such as F1 or Ctrl+2. The text wanted for
  // Ctrl+2 is joined from counted pieces because a plain literal starting with a zero would be
  // read as empty. The Ctrl+9 row takes its text from pc_character_key, which must return a value
  // there since the result is dereferenced.
  const Case cases[] = {
      {"a", key('A', U'a'), "a"},
      {"Shift+A", key('A', U'A', true), "A"},
      {"1", key('1', U'1'), "1"},
      {"Space", key(0x20, U' '), " "},
      {"Enter", key(0x0D, U'\r'), "\r"},
      {"Esc", key(0x1B, U'\x1b'), "\x1b"},
      {"Backspace", key(0x08, U'\b'), "\b"},
      {"Shift+Tab", key(0x09, U'\t', true), extended_key(scan_code::kShiftTab)},
      {"é (a layout's own key)", key(0xDE, U'é'), "\x82"},
      {"§", key(0xDC, U'§'), "\x15"},
      {"a character code page 437 lacks", key(0x41, U'ą'), std::nullopt},
      {"Ctrl+C is a key", key('C', U'\x03', false, true), "\x03"},
      {"Ctrl+A", key('A', U'\x01', false, true), "\x01"},
      {"Ctrl+[ is Esc", key(0xDB, U'\x1b', false, true), "\x1b"},
      {"Ctrl+Enter", key(0x0D, U'\n', false, true), "\n"},
      {"Ctrl+2", key('2', 0, false, true), Text(1, '\0') + Text(1, '\x03')},
      {"Ctrl+9 is refused as a key of its own", key('9', 0, false, true),
       *pc_character_key('9', {false, true, false})},
      {"Alt+A", key('A', U'a', false, false, true), extended_key(scan_code::of_letter('A'))},
      {"Alt+1", key('1', U'1', false, false, true), extended_key(scan_code::kAlt1)},
      {"Alt+Enter", key(0x0D, U'\r', false, false, true), extended_key(scan_code::kEnter)},
      // Every key of the main block by its place: the US key's BIOS code.
      {"Alt+Z", key('Z', U'z', false, false, true), extended_key(44)},
      {"Alt+0", key('0', U'0', false, false, true), extended_key(scan_code::kAlt0)},
      {"Alt+-", key(0xBD, U'-', false, false, true), extended_key(scan_code::kAltMinus)},
      {"Alt+=", key(0xBB, U'=', false, false, true), extended_key(scan_code::kAltEquals)},
      {"Alt+[", key(0xDB, U'[', false, false, true), extended_key(26)},
      {"Ctrl+]", key(0xDD, U'\x1d', false, true), "\x1d"},
      {"Ctrl+\\", key(0xDC, U'\x1c', false, true), "\x1c"},
      {"Alt+;", key(0xBA, U';', false, false, true), extended_key(39)},
      {"Alt+'", key(0xDE, U'\'', false, false, true), extended_key(40)},
      {"Alt+`", key(0xC0, U'`', false, false, true), extended_key(41)},
      {"Alt+,", key(0xBC, U',', false, false, true), extended_key(51)},
      {"Alt+.", key(0xBE, U'.', false, false, true), extended_key(52)},
      {"Alt+/", key(0xBF, U'/', false, false, true), extended_key(53)},
      {"Alt+Space", key(0x20, U' ', false, false, true), " "},
      {"Ctrl+ a key of no US place (VK_OEM_102)", key(0xE2, U'<', false, true), std::nullopt},
      {"AltGr+2 types @ on a German layout", key('2', U'@', false, true, true, true), "@"},
      {"AltGr+E types the euro sign, not in code page 437", key('E', U'€', false, true, true, true),
       std::nullopt},
      {"F1", key(0x70, 0), extended_key(scan_code::kF1)},
      {"F10", key(0x79, 0), extended_key(scan_code::kF10)},
      {"Shift+F1", key(0x70, 0, true), extended_key(scan_code::kShiftF1)},
      {"Page Down", key(0x22, 0), extended_key(scan_code::kPageDown)},
      {"Page Up", key(0x21, 0), extended_key(scan_code::kPageUp)},
      {"Ctrl+Home", key(0x24, 0, false, true), extended_key(scan_code::kCtrlHome)},
      {"keypad *", key(0x6A, U'*'), "*"},
      {"Ctrl+keypad *", key(0x6A, U'*', false, true), extended_key(scan_code::kCtrlKeypadStar)},
      {"F11, which the PC's keyboard had not", key(0x7A, 0), std::nullopt},
      {"Shift alone", key(0x10, 0, true), std::nullopt},
      {"a Windows key", key(0x5B, 0), std::nullopt},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row by its
  // label.
  for (const Case& c : cases) EXPECT_EQ(win_console::key_text(c.event), c.want) << c.what;
}

}  // namespace
