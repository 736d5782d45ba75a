/*
 * Translates between browser key events, the game's key texts and the integer key numbers
 * exchanged with the page. A key press is first sifted for combinations left to the browser, then
 * matched as a keypad operator, a named key or a single character, and the result is a key number
 * or -1. Named keys, and characters typed with Ctrl, pass through the PC key table with their
 * modifiers; other characters are converted straight to code page 437. Offers of keys go the other
 * way, as JSON carrying the same numbers.
 */
#include "platform/web/web_keys.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
#include "console/keys.hpp"

namespace web {

namespace {

// A JSON string of a UTF-8 text.
std::string json_string(const std::string& utf8) {
  std::string out = "\"";
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    // Quotes, backslashes and control bytes are escaped, as JSON requires. Bytes from 0x80 up pass
    // unchanged, which keeps UTF-8 sequences whole.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

struct NamedKey {
  const char* name;
  Text key;
};

}  // namespace

// One byte is its own number, so "A" gives 65. A zero byte followed by 72 gives 256 + 72 = 328. A
// lone zero byte is still a character, number 0.
int page_key_number(const Text& key) {
  if (key.size() == 1) return static_cast<unsigned char>(key[0]);
  if (key.size() == 2 && key[0] == '\0') return 256 + static_cast<unsigned char>(key[1]);
  return -1;
}

// 328 becomes the extended key with scan code 72; a negative number or one from 512 up gives an
// empty text.
Text page_key_text(int number) {
  if (number >= 0 && number < 256) return Text(1, static_cast<char>(number));
  if (number >= 256 && number < 512) return extended_key(static_cast<std::uint8_t>(number - 256));
  return {};
}

int page_pc_key(int kind, int value, int mods) {
  // Keeps the narrowing casts below from turning an out-of-range value into some other key.
  if (value < 0 || value > 255) return -1;
  const KeyMods m{(mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0};
  std::optional<Text> key;
  switch (kind) {
    case 0:
      key = pc_character_key(static_cast<char>(value), m);
      break;
    case 1:
      key = pc_function_key(static_cast<std::uint8_t>(value), m);
      break;
    case 2:
      key = pc_keypad_operator_key(static_cast<char>(value), m);
      break;
    default:
      break;
  }
  // An unknown kind leaves the key empty and ends here as -1, like a combination the table has
  // nothing for.
  return key ? page_key_number(*key) : -1;
}

namespace {

// The named keys the page turns key events into, by their DOM key names.
const std::vector<NamedKey>& named_keys() {
  static const std::vector<NamedKey> keys = [] {
    std::vector<NamedKey> out = {
        {"Enter", kKeyEnter},
        {"Escape", kKeyEsc},
        {"Backspace", Text(1, '\b')},
        {"Home", extended_key(scan_code::kHome)},
        {"ArrowUp", extended_key(scan_code::kUp)},
        {"PageUp", kKeyPageUp},
        {"ArrowLeft", extended_key(scan_code::kLeft)},
        {"ArrowRight", extended_key(scan_code::kRight)},
        {"End", extended_key(scan_code::kEnd)},
        {"ArrowDown", extended_key(scan_code::kDown)},
        {"PageDown", kKeyPageDown},
        {"Insert", extended_key(scan_code::kInsert)},
        {"Delete", extended_key(scan_code::kDelete)},
    };
    static const char* const kFunctionNames[] = {"F1", "F2", "F3", "F4", "F5",
                                                 "F6", "F7", "F8", "F9", "F10"};
    for (int f = 0; f < 10; ++f) {
      out.push_back(
          {kFunctionNames[f], extended_key(static_cast<std::uint8_t>(scan_code::kF1 + f))});
    }
    return out;
  }();
  return keys;
}

// The one code point of a UTF-8 text, or -1 when it holds none or several.
long single_code_point(const std::string& utf8) {
  // The first character must fill the whole text: "Shift" decodes to S with length 1 of 5, so it
  // is refused.
  const Utf8Char c = decode_utf8(utf8);
  return c.status == Utf8Char::Status::kChar && c.length == utf8.size()
             ? static_cast<long>(c.code_point)
             : -1;
}

}  // namespace

int usage_of_code(const std::string& code) {
  // Letters run on from 4, so KeyC gives 4 + 2 = 6.
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return 4 + (code[3] - 'A');
  // Zero comes after nine in this numbering: Digit1 is 30, Digit9 is 38 and Digit0 is 39.
  if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? 39 : 30 + (code[5] - '1');
  static const struct {
    const char* code;
    int usage;
  } kPlaces[] = {{"Space", 44},        {"Minus", 45},     {"Equal", 46},     {"BracketLeft", 47},
                 {"BracketRight", 48}, {"Backslash", 49}, {"Semicolon", 51}, {"Quote", 52},
                 {"Backquote", 53},    {"Comma", 54},     {"Period", 55},    {"Slash", 56}};
  for (const auto& p : kPlaces) {
    if (code == p.code) return p.usage;
  }
  return 0;
}

int page_key_of_event(const std::string& key, const std::string& code, int modifiers) {
  using namespace key_event;
  if ((modifiers & (kMeta | kComposing)) != 0) return -1;
  // AltGr overrides both Alt and Ctrl, so an event that reports them along with it still counts as
  // typing a character.
  const bool alt_graph = (modifiers & kAltGraph) != 0;
  if ((modifiers & kAlt) != 0 && !alt_graph) return -1;
  // Must precede the search of the named keys, whose table holds F5 too.
  if (key == "F5") return -1;  // reloads
  const bool ctrl = (modifiers & kCtrl) != 0 && !alt_graph;
  // Repacked into the bits page_pc_key takes. Its Alt bit is never set, since Alt without AltGr
  // has already returned.
  const int mods = ((modifiers & kShift) != 0 ? 1 : 0) | (ctrl ? 2 : 0);
  if (ctrl) {
    static const struct {
      const char* code;
      char c;
    } kOperators[] = {{"NumpadDivide", '/'},
                      {"NumpadMultiply", '*'},
                      {"NumpadSubtract", '-'},
                      {"NumpadAdd", '+'}};
    for (const auto& op : kOperators) {
      // Told apart by code, because the key's text is the same "/" or "+" that the main block
      // types.
      if (code == op.code) return page_pc_key(2, op.c, mods);
    }
  }
  for (const NamedKey& k : named_keys()) {
    if (key != k.name) continue;
    const int n = page_key_number(k.key);
    // Splits the number back into the table's two kinds: Enter, 13, goes in as a character, and
    // 328 as scan code 72.
    return n < 256 ? page_pc_key(0, n, mods) : page_pc_key(1, n - 256, mods);
  }
  const long cp = single_code_point(key);  // none for "Shift", "Dead", "Tab", "F11"...
  if (cp < 0) return -1;
  if (ctrl) {
    // Ctrl with these stays the browser's: reload, address bar, find, new
    // tab, close tab, new window, print (with or without Shift).
    if (cp < 128 &&
        std::string_view("rlftwnpRLFTWNP").find(static_cast<char>(cp)) != std::string_view::npos)
      return -1;
    // The key's character where it is one of the US keyboard's, else the
    // character of the US key in its place.
    const char c =
        cp > 32 && cp < 127 ? static_cast<char>(cp) : us_character_at(usage_of_code(code));
    // Where the layout types a Cyrillic letter on KeyC, the usage 6 finds the US character
    // instead. Space, 32, also goes by its code, as the test above starts beyond it.
    return c == 0 ? -1 : page_pc_key(0, static_cast<unsigned char>(c), mods);
  }
  if (cp < 32 || cp == 127) return -1;
  // A character the PC has no code for is still a key typed: refused with a
  // beep, as in the terminal and the window.
  const auto cp437 = cp437_from_unicode(static_cast<char32_t>(cp));
  // Shift needs no table here, since the browser's character already reflects it.
  return cp437 ? static_cast<int>(*cp437) : page_key_number(key_without_code());
}

std::string offer_json(const std::vector<OfferedKey>& keys) {
  std::string out = "[";
  for (const OfferedKey& k : keys) {
    // A length of 1 means only the opening bracket is there, so the first offer gets no comma.
    if (out.size() > 1) out += ",";
    out += "{\"key\":" + std::to_string(page_key_number(k.key)) +
           ",\"caption\":" + json_string(cp437_to_utf8(k.caption)) +
           ",\"label\":" + json_string(cp437_to_utf8(k.label)) +
           ",\"any\":" + (k.any_key ? "true" : "false") + "}";
  }
  return out + "]";
}

}  // namespace web
