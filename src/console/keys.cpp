// What Shift, Ctrl and Alt make of a key on the PC's keyboard.
#include "console/keys.hpp"

namespace scan_code {

// Turns a key and its modifiers into the text the game polls: one byte for a character, or code 0
// and a second code for a key that gives none. Main-block characters and keypad digits are first
// looked up as scan codes, and Ctrl and Alt then pick the final code from those. Keypad digits
// that act as grey keys go through the same table as the grey keys themselves, so both give equal
// texts. No state is kept between calls, and a key that fits no rule yields 0 or an empty
// optional.
std::uint8_t of_character(char c) {
  if (c >= 'a' && c <= 'z') return of_letter(static_cast<char>(c - 'a' + 'A'));
  if (c >= 'A' && c <= 'Z') return of_letter(c);
  // '1' gives 2 and '9' gives 10. '0' sits after '9' on the keyboard with scan code 11, so this
  // formula cannot cover it and the table does.
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(2 + (c - '1'));
  // The rest of the US keyboard, unshifted and shifted, with their scan codes.
  static constexpr struct {
    // The shifted digits repeat their symbol in both fields, because their plain digits never get
    // as far as the table.
    char plain, shifted;
    std::uint8_t scan;
  } kKeys[] = {{'0', ')', 11}, {'-', '_', 12},  {'=', '+', 13}, {'[', '{', 26},  {']', '}', 27},
               {';', ':', 39}, {'\'', '"', 40}, {'`', '~', 41}, {'\\', '|', 43}, {',', '<', 51},
               {'.', '>', 52}, {'/', '?', 53},  {' ', ' ', 57}, {'!', '!', 2},   {'@', '@', 3},
               {'#', '#', 4},  {'$', '$', 5},   {'%', '%', 6},  {'^', '^', 7},   {'&', '&', 8},
               {'*', '*', 9},  {'(', '(', 10}};
  for (const auto& k : kKeys) {
    if (c == k.plain || c == k.shifted) return k.scan;
  }
  return 0;
}

}  // namespace scan_code

char us_character_at(int usage) {
  if (usage >= 4 && usage <= 29) return static_cast<char>('a' + (usage - 4));
  if (usage >= 30 && usage <= 38) return static_cast<char>('1' + (usage - 30));
  // 0, Enter, Esc, Backspace, Tab, Space, then the punctuation from - to /
  // (50 is the non-US key beside Enter).
  static constexpr char kFrom39[] = {'0', 0,    0, 0,   0,    ' ', '-', '=', '[',
                                     ']', '\\', 0, ';', '\'', '`', ',', '.', '/'};
  // Usage 39 reads entry 0 and usage 56 entry 17, the last one, so the bounds and the table must
  // change together.
  if (usage >= 39 && usage <= 56) return kFrom39[usage - 39];
  return 0;
}

std::optional<Text> pc_character_key(char c, KeyMods mods) {
  using namespace scan_code;
  // The keys with a control character of their own.
  switch (c) {
    // These four are settled before the scan code lookup, which knows none of them and would
    // return 0.
    case '\r':
      if (mods.alt) return extended_key(kEnter);
      return Text(mods.ctrl ? "\n" : "\r");
    case '\x1b':
      if (mods.alt) return extended_key(kEsc);
      return Text("\x1b");
    case '\b':
      if (mods.alt) return extended_key(kBackspace);
      return Text(mods.ctrl ? "\x7f" : "\b");
    case '\t':
      if (mods.alt) return extended_key(kAltTab);
      if (mods.ctrl) return extended_key(kCtrlTab);
      if (mods.shift) return extended_key(kShiftTab);
      return Text("\t");
    default:
      break;
  }
  const std::uint8_t scan = of_character(c);
  if (scan == 0) return std::nullopt;
  // Tested before Alt and Ctrl, otherwise Alt+Space would come out as 0 and 57.
  if (c == ' ') return Text(" ");
  if (mods.alt) {
    // The digit row is renumbered: '1' has scan code 2 and gives 120, '0' has 11 and gives 129.
    if (scan >= 2 && scan <= 11) return extended_key(static_cast<std::uint8_t>(kAlt1 + scan - 2));
    if (scan == 12) return extended_key(kAltMinus);
    if (scan == 13) return extended_key(kAltEquals);
    return extended_key(scan);
  }
  if (mods.ctrl) {
    // Setting bit 0x20 folds upper case to lower, so 'C' and 'c' both give 3.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      return Text(1, static_cast<char>((c | 0x20) - 'a' + 1));
    // Choosing by scan code makes both characters of a key act alike: '6' and '^' are both 7 and
    // give 30.
    switch (scan) {
      case 3:
        return extended_key(kCtrl2);
      case 7:
        return Text("\x1e");
      case 12:
        return Text("\x1f");
      case 26:
        return Text("\x1b");
      case 43:
        return Text("\x1c");
      case 27:
        return Text("\x1d");
      default:
        return extended_key(scan);  // the PC gives nothing: a refused key
    }
  }
  // Shift is not applied here; the character goes out in the case it came in.
  return Text(1, c);
}

std::optional<Text> pc_function_key(std::uint8_t scan, KeyMods mods) {
  using namespace scan_code;
  if (scan >= kF1 && scan <= kF10) {
    // The offset carries over to each modifier's block: F3 is 61, so f is 2 and Alt+F3 gives 106.
    const int f = scan - kF1;
    if (mods.alt) return extended_key(static_cast<std::uint8_t>(kAltF1 + f));
    if (mods.ctrl) return extended_key(static_cast<std::uint8_t>(kCtrlF1 + f));
    if (mods.shift) return extended_key(static_cast<std::uint8_t>(kShiftF1 + f));
    return extended_key(scan);
  }
  // The grey keys: the key, with Ctrl, with Alt.
  static constexpr struct {
    std::uint8_t plain, ctrl, alt;
  } kGrey[] = {
      {kHome, kCtrlHome, kAltHome},       {kUp, kCtrlUp, kAltUp},
      {kPageUp, kCtrlPageUp, kAltPageUp}, {kLeft, kCtrlLeft, kAltLeft},
      {kRight, kCtrlRight, kAltRight},    {kEnd, kCtrlEnd, kAltEnd},
      {kDown, kCtrlDown, kAltDown},       {kPageDown, kCtrlPageDown, kAltPageDown},
      {kInsert, kCtrlInsert, kAltInsert}, {kDelete, kCtrlDelete, kAltDelete},
  };
  for (const auto& g : kGrey) {
    if (g.plain != scan) continue;
    // Alt wins over Ctrl when both are held, and Shift changes nothing.
    return extended_key(mods.alt ? g.alt : mods.ctrl ? g.ctrl : g.plain);
  }
  return std::nullopt;
}

std::optional<Text> pc_keypad_operator_key(char op, KeyMods mods) {
  using namespace scan_code;
  static constexpr struct {
    char op;
    std::uint8_t ctrl, alt;
  } kOps[] = {{'/', kCtrlKeypadSlash, kAltKeypadSlash},
              {'*', kCtrlKeypadStar, kKeypadStar},
              {'-', kCtrlKeypadMinus, kKeypadMinus},
              {'+', kCtrlKeypadPlus, kKeypadPlus}};
  for (const auto& k : kOps) {
    if (k.op != op) continue;
    if (mods.alt) return extended_key(k.alt);
    if (mods.ctrl) return extended_key(k.ctrl);
    // Shift alone also ends here and leaves the operator as it is.
    return Text(1, op);
  }
  return std::nullopt;
}

std::uint8_t keypad_grey_scan(char digit) {
  using namespace scan_code;
  // Indexed by the digit's value; the 0 in sixth place is the 5.
  static constexpr std::uint8_t kDigitScan[] = {kInsert, kEnd,   kDown, kPageDown, kLeft,
                                                0,       kRight, kHome, kUp,       kPageUp};
  if (digit == '.') return kDelete;
  if (digit < '0' || digit > '9') return 0;
  return kDigitScan[digit - '0'];
}

std::optional<Text> pc_keypad_digit_key(char digit, KeyMods mods, bool types) {
  if (mods.alt) return std::nullopt;
  const std::uint8_t scan = keypad_grey_scan(digit);
  if (mods.ctrl) {
    if (scan == 0) return std::nullopt;
    // Only Ctrl is passed on, so a Shift held with it has no effect.
    return pc_function_key(scan, KeyMods{false, true, false});
  }
  // Comes before the scan check so that a 5 can still type its character.
  if (types) return Text(1, digit);
  if (scan == 0) return std::nullopt;
  return pc_function_key(scan, KeyMods{});
}
