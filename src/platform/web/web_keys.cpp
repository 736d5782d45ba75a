/*
 * Gives each key text one integer and writes keys as JSON for the page. The PC key lookup, the key
 * table and the offers all pass their keys through page_key_number, so a key has the same number
 * wherever the page meets it. Web::collect_keys turns such numbers back into key texts, so both
 * sides must keep the same split at 256. No state is kept between calls.
 */
#include "platform/web/web_keys.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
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

int page_key_number(const Text& key) {
  if (key.size() == 1) return static_cast<unsigned char>(key[0]);
  // A leading NUL marks a key without a character: NUL and scan code 72 give 256 + 72 = 328.
  if (key.size() == 2 && key[0] == '\0') return 256 + static_cast<unsigned char>(key[1]);
  return -1;
}

int page_pc_key(int kind, int value, int mods) {
  // Checked before the narrowing casts below, where 256 would wrap to 0 and look up another key.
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
  return key ? page_key_number(*key) : -1;
}

std::string page_key_table_json() {
  const NamedKey keys[] = {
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
  std::string out = "{";
  for (const NamedKey& k : keys) {
    // Longer than the opening brace means an entry is already there.
    if (out.size() > 1) out += ",";
    out += json_string(k.name) + ":" + std::to_string(page_key_number(k.key));
  }
  for (int f = 1; f <= 10; ++f) {
    // Relies on F1 to F10 having consecutive scan codes: f = 10 gives kF1 + 9.
    const Text key = extended_key(static_cast<std::uint8_t>(scan_code::kF1 + f - 1));
    std::string name = "F";
    name.append(std::to_string(f));
    out.append(",")
        .append(json_string(name))
        .append(":")
        .append(std::to_string(page_key_number(key)));
  }
  return out + "}";
}

std::string offer_json(const std::vector<OfferedKey>& keys) {
  std::string out = "[";
  for (const OfferedKey& k : keys) {
    if (out.size() > 1) out += ",";
    // Texts become UTF-8 first, then are escaped, since json_string passes high bytes through
    // unchanged.
    out += "{\"key\":" + std::to_string(page_key_number(k.key)) +
           ",\"caption\":" + json_string(cp437_to_utf8(k.caption)) +
           ",\"label\":" + json_string(cp437_to_utf8(k.label)) +
           ",\"any\":" + (k.any_key ? "true" : "false") + "}";
  }
  return out + "]";
}

}  // namespace web
