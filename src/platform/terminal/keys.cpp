/*
 * Maps one key as curses reports it to the game's key text, chosen first by status: key codes go
 * through a fixed table to a 0 and a scan code (Enter and Backspace to their character),
 * characters to a single code page 437 byte. What neither covers gives nothing.
 */
#include "platform/terminal/keys.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/cp437.hpp"

namespace platform {

namespace {

Text scan(int code) {
  return Text{'\0', static_cast<char>(code)};
}

std::optional<Text> decode_function_key(std::uint32_t key) {
  const int k = static_cast<int>(key);
  // The scan codes run on without a gap here: F1 gives 59 and F10 gives 68.
  if (k >= KEY_F(1) && k <= KEY_F(10)) return scan(59 + (k - KEY_F(1)));
  switch (k) {
    case KEY_PPAGE:
    case KEY_A3:  // keypad 9
      return scan(73);
    case KEY_NPAGE:
    case KEY_C3:  // keypad 3
      return scan(81);
    case KEY_HOME:
    case KEY_A1:  // keypad 7
      return scan(71);
    case KEY_END:
    case KEY_C1:  // keypad 1
      return scan(79);
    case KEY_UP:
      return scan(72);
    case KEY_LEFT:
      return scan(75);
    case KEY_RIGHT:
      return scan(77);
    case KEY_DOWN:
      return scan(80);
    case KEY_IC:
      return scan(82);
    case KEY_DC:
      return scan(83);
    case KEY_ENTER:
      return Text("\r");
    case KEY_BACKSPACE:
      return Text("\b");
    default:
      return std::nullopt;
  }
}

std::optional<Text> decode_character(std::uint32_t c) {
  switch (c) {
    // Ctrl+J arrives as a line feed, so it counts as Enter too.
    case '\r':
    case '\n':
      return Text("\r");
    case 127:
    case 8:
      return Text("\b");
    case 0:
      // Ctrl+Space: a lone 0 would read as the start of a two-byte key text.
      return std::nullopt;
    default:
      break;
  }
  // ASCII keeps its value, so control codes such as Ctrl+A (1) pass unchanged; é (U+00E9) goes on
  // to the lookup and becomes 130.
  if (c < 0x80) return Text(1, static_cast<char>(c));
  const std::optional<std::uint8_t> code = cp437_from_unicode(static_cast<char32_t>(c));
  if (!code) return std::nullopt;
  return Text(1, static_cast<char>(*code));
}

}  // namespace

std::optional<Text> decode_curses_key(int status, std::uint32_t value) {
  if (status == KEY_CODE_YES) return decode_function_key(value);
  if (status == OK) return decode_character(value);
  return std::nullopt;
}

}  // namespace platform
