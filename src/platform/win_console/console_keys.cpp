#include "platform/win_console/console_keys.hpp"

#include "console/cp437.hpp"

namespace win_console {

namespace {

// Windows' virtual key codes (winuser.h) of the keys this reads.
constexpr std::uint16_t kVkBack = 0x08;
constexpr std::uint16_t kVkTab = 0x09;
constexpr std::uint16_t kVkReturn = 0x0D;
constexpr std::uint16_t kVkEscape = 0x1B;
constexpr std::uint16_t kVkSpace = 0x20;
constexpr std::uint16_t kVkF1 = 0x70;
constexpr std::uint16_t kVkF10 = 0x79;
constexpr std::uint16_t kVkMultiply = 0x6A;
constexpr std::uint16_t kVkAdd = 0x6B;
constexpr std::uint16_t kVkSubtract = 0x6D;
constexpr std::uint16_t kVkDivide = 0x6F;

// The grey keys and their BIOS scan codes.
std::optional<std::uint8_t> grey_key_scan(std::uint16_t vk) {
  switch (vk) {
    case 0x21:
      return scan_code::kPageUp;  // VK_PRIOR
    case 0x22:
      return scan_code::kPageDown;  // VK_NEXT
    case 0x23:
      return scan_code::kEnd;
    case 0x24:
      return scan_code::kHome;
    case 0x25:
      return scan_code::kLeft;
    case 0x26:
      return scan_code::kUp;
    case 0x27:
      return scan_code::kRight;
    case 0x28:
      return scan_code::kDown;
    case 0x2D:
      return scan_code::kInsert;
    case 0x2E:
      return scan_code::kDelete;
    default:
      return std::nullopt;
  }
}

// The place of a key of the main block (its USB HID usage, as
// us_character_at takes it), by its virtual key: what Ctrl and Alt go by,
// whatever the layout types; 0 for another key.
int usage_of(std::uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return 4 + (vk - 'A');
  if (vk >= '1' && vk <= '9') return 30 + (vk - '1');
  switch (vk) {
    case '0':
      return 39;
    case kVkSpace:
      return 44;
    case 0xBD:
      return 45;  // VK_OEM_MINUS
    case 0xBB:
      return 46;  // VK_OEM_PLUS
    case 0xDB:
      return 47;  // VK_OEM_4
    case 0xDD:
      return 48;  // VK_OEM_6
    case 0xDC:
      return 49;  // VK_OEM_5
    case 0xBA:
      return 51;  // VK_OEM_1
    case 0xDE:
      return 52;  // VK_OEM_7
    case 0xC0:
      return 53;  // VK_OEM_3
    case 0xBC:
      return 54;  // VK_OEM_COMMA
    case 0xBE:
      return 55;  // VK_OEM_PERIOD
    case 0xBF:
      return 56;  // VK_OEM_2
    default:
      return 0;
  }
}

std::optional<char> keypad_operator(std::uint16_t vk) {
  switch (vk) {
    case kVkDivide:
      return '/';
    case kVkMultiply:
      return '*';
    case kVkSubtract:
      return '-';
    case kVkAdd:
      return '+';
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Text> key_text(const KeyEvent& key) {
  // AltGr types characters of its own; Ctrl and Alt are not held then.
  const bool alt_gr_character = key.alt_gr && key.character != 0;
  const KeyMods mods{key.shift, key.ctrl && !alt_gr_character, key.alt && !alt_gr_character};
  const std::uint16_t vk = key.virtual_key;
  if (vk >= kVkF1 && vk <= kVkF10) {
    return pc_function_key(static_cast<std::uint8_t>(scan_code::kF1 + (vk - kVkF1)), mods);
  }
  if (const auto scan = grey_key_scan(vk)) return pc_function_key(*scan, mods);
  if (const auto op = keypad_operator(vk); op && (mods.ctrl || mods.alt)) {
    return pc_keypad_operator_key(*op, mods);
  }
  switch (vk) {
    case kVkReturn:
      return pc_character_key('\r', mods);
    case kVkEscape:
      return pc_character_key('\x1b', mods);
    case kVkBack:
      return pc_character_key('\b', mods);
    case kVkTab:
      return pc_character_key('\t', mods);
    default:
      break;
  }
  if (mods.ctrl || mods.alt) {
    const char c = us_character_at(usage_of(vk));
    if (c == '\0') return std::nullopt;
    return pc_character_key(c, mods);
  }
  if (key.character == 0) return std::nullopt;  // a modifier, F11, a Windows key
  const auto code = cp437_from_unicode(key.character);
  if (!code) return std::nullopt;
  return Text(1, static_cast<char>(*code));
}

}  // namespace win_console
