// What the terminal reads (curses wget_wch results) becomes the game's key
// texts; keys without a text are dropped.
#include <gtest/gtest.h>

// ncurses checks this macro while curses.h is being included, to decide whether to declare its
// wide-character calls such as wget_wch, so the define has to stay above that include.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <optional>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "platform/terminal/keys.hpp"

namespace {

// One row of input and outcome. The status says how to read the value: under KEY_CODE_YES it is a
// KEY_ constant, under OK a character.
struct KeyCase {
  const char* name;
  int status;
  std::uint32_t value;
  // An empty optional means the key is dropped, which is not the same as a key with an empty text.
  std::optional<Text> expected;
};

// Gives a two-character text, so scan(72) is 0 followed by 72. The braces matter: in parentheses
// the 0 would be taken as a count, as in Text(1, c) further down, and the text would come out
// empty.
Text scan(int code) {
  return Text{'\0', static_cast<char>(code)};
}

// Writes the codes as decimal numbers, since 0 and control codes would not show up in a failure
// message. Going through unsigned char keeps high codes positive: "\x82" prints as 130, not as
// -126 where char is signed.
std::string show(const std::optional<Text>& t) {
  if (!t) return "(dropped)";
  std::string out;
  for (unsigned char c : *t) out += std::to_string(c) + " ";
  return out;
}

TEST(TerminalKeys, DecodesEveryKeyTheGameKnows) {
  const std::vector<KeyCase> cases = {
      // Extended keys: 0 and the PC scan code.
      {"Page Up", KEY_CODE_YES, KEY_PPAGE, scan(73)},
      {"Page Down", KEY_CODE_YES, KEY_NPAGE, scan(81)},
      {"Home", KEY_CODE_YES, KEY_HOME, scan(71)},
      {"End", KEY_CODE_YES, KEY_END, scan(79)},
      {"Up", KEY_CODE_YES, KEY_UP, scan(72)},
      {"Left", KEY_CODE_YES, KEY_LEFT, scan(75)},
      {"Right", KEY_CODE_YES, KEY_RIGHT, scan(77)},
      {"Down", KEY_CODE_YES, KEY_DOWN, scan(80)},
      {"Insert", KEY_CODE_YES, KEY_IC, scan(82)},
      {"Delete", KEY_CODE_YES, KEY_DC, scan(83)},
      {"F1", KEY_CODE_YES, static_cast<std::uint32_t>(KEY_F(1)), scan(59)},
      {"F5", KEY_CODE_YES, static_cast<std::uint32_t>(KEY_F(5)), scan(63)},
      {"F10", KEY_CODE_YES, static_cast<std::uint32_t>(KEY_F(10)), scan(68)},
      {"keypad 7 as Home", KEY_CODE_YES, KEY_A1, scan(71)},
      {"keypad 9 as Page Up", KEY_CODE_YES, KEY_A3, scan(73)},
      {"keypad 1 as End", KEY_CODE_YES, KEY_C1, scan(79)},
      {"keypad 3 as Page Down", KEY_CODE_YES, KEY_C3, scan(81)},
      // Enter and Backspace however the terminal sends them.
      {"Enter as CR", OK, '\r', Text("\r")},
      {"Enter as LF", OK, '\n', Text("\r")},
      {"Enter as KEY_ENTER", KEY_CODE_YES, KEY_ENTER, Text("\r")},
      {"Backspace as DEL", OK, 127, Text("\b")},
      {"Backspace as BS", OK, 8, Text("\b")},
      {"Backspace as KEY_BACKSPACE", KEY_CODE_YES, KEY_BACKSPACE, Text("\b")},
      // Characters.
      {"Tab", OK, '\t', Text("\t")},
      {"Esc", OK, 27, Text("\x1b")},
      {"Space", OK, ' ', Text(" ")},
      {"lower a", OK, 'a', Text("a")},
      {"upper J", OK, 'J', Text("J")},
      {"digit 9", OK, '9', Text("9")},
      {"tilde", OK, '~', Text("~")},
      {"Ctrl+A", OK, 1, Text("\x01")},
      {"Ctrl+C is an ordinary key", OK, 3, Text("\x03")},
      {"Ctrl+Z", OK, 26, Text("\x1a")},
      {"e acute is 130", OK, 0x00E9, Text("\x82")},
      {"u umlaut is 129", OK, 0x00FC, Text("\x81")},
      {"pound sign is 156", OK, 0x00A3, Text("\x9c")},
      {"no-break space is 255", OK, 0x00A0, Text("\xff")},
      // Nothing the game's keyboard could type.
      {"euro sign (no code)", OK, 0x20AC, std::nullopt},
      {"C1 control", OK, 0x0085, std::nullopt},
      {"CJK character", OK, 0x4E00, std::nullopt},
      {"Ctrl+Space (code 0)", OK, 0, std::nullopt},
      {"mouse", KEY_CODE_YES, KEY_MOUSE, std::nullopt},
      {"resize", KEY_CODE_YES, KEY_RESIZE, std::nullopt},
      {"F11", KEY_CODE_YES, static_cast<std::uint32_t>(KEY_F(11)), std::nullopt},
      {"unknown key code", KEY_CODE_YES, KEY_MAX, std::nullopt},
      {"read error", ERR, 0, std::nullopt},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports each row that fails, by its
  // name.
  for (const KeyCase& c : cases) {
    const std::optional<Text> got = platform::decode_curses_key(c.status, c.value);
    EXPECT_EQ(got, c.expected) << c.name << ": got " << show(got) << ", expected "
                               << show(c.expected);
  }
}

// Runs the code page table backwards: code 130 stands for 0x00E9, and typing 0x00E9 has to give
// 130 again. Two codes in this range with the same Unicode character would make at least one of
// them fail.
TEST(TerminalKeys, EveryTypedCharacterWithACodeComesBackAsThatCode) {
  // The glyph of each code 128..255, typed, gives the code itself.
  for (int code = 128; code < 256; ++code) {
    const std::optional<Text> got =
        platform::decode_curses_key(OK, static_cast<std::uint32_t>(kCp437ToUnicode[code]));
    // ASSERT ends the test here, because reading *got from an empty optional below would be
    // undefined behaviour.
    ASSERT_TRUE(got.has_value()) << "code " << code;
    EXPECT_EQ(*got, Text(1, static_cast<char>(code))) << "code " << code;
  }
}

}  // namespace
