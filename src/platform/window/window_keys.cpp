#include "platform/window/window_keys.hpp"

#include "console/cp437.hpp"
#include "console/keys.hpp"

namespace window {

namespace {

Text scan(int code) {
  return extended_key(static_cast<std::uint8_t>(code));
}

// The enhanced keyboard's codes of the grey keys with Ctrl or Alt that the
// console does not name (they reach no screen of the game).
namespace grey {
constexpr int kCtrlUp = 141, kCtrlDown = 145, kCtrlInsert = 146, kCtrlDelete = 147;
constexpr int kAltHome = 151, kAltUp = 152, kAltPageUp = 153, kAltLeft = 155, kAltRight = 157;
constexpr int kAltEnd = 159, kAltDown = 160, kAltPageDown = 161, kAltInsert = 162, kAltDelete = 163;
constexpr int kAltBackspace = 14;
}  // namespace grey

// The letter of a physical letter key, 0 for other keys.
int letter_of(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'a' + (sc - SDL_SCANCODE_A);
  return 0;
}

// The extended keys: their scan code alone, with Ctrl, with Alt (0: none).
struct Extended {
  int plain;
  int ctrl;
  int alt;
};

std::optional<Extended> grey_key(const SDL_Keysym& key) {
  using namespace scan_code;
  const bool num_lock = (key.mod & KMOD_NUM) != 0;
  switch (key.sym) {
    case SDLK_HOME:
      return Extended{kHome, kCtrlHome, grey::kAltHome};
    case SDLK_UP:
      return Extended{kUp, grey::kCtrlUp, grey::kAltUp};
    case SDLK_PAGEUP:
      return Extended{kPageUp, kCtrlPageUp, grey::kAltPageUp};
    case SDLK_LEFT:
      return Extended{kLeft, kCtrlLeft, grey::kAltLeft};
    case SDLK_RIGHT:
      return Extended{kRight, kCtrlRight, grey::kAltRight};
    case SDLK_END:
      return Extended{kEnd, kCtrlEnd, grey::kAltEnd};
    case SDLK_DOWN:
      return Extended{kDown, grey::kCtrlDown, grey::kAltDown};
    case SDLK_PAGEDOWN:
      return Extended{kPageDown, kCtrlPageDown, grey::kAltPageDown};
    case SDLK_INSERT:
      return Extended{kInsert, grey::kCtrlInsert, grey::kAltInsert};
    case SDLK_DELETE:
      return Extended{kDelete, grey::kCtrlDelete, grey::kAltDelete};
    default:
      break;
  }
  // The keypad's keys are the extended keys while Num Lock is off; with it on
  // they type digits (text input).
  if (!num_lock) {
    switch (key.sym) {
      case SDLK_KP_7:
        return Extended{kHome, kCtrlHome, 0};
      case SDLK_KP_8:
        return Extended{kUp, grey::kCtrlUp, 0};
      case SDLK_KP_9:
        return Extended{kPageUp, kCtrlPageUp, 0};
      case SDLK_KP_4:
        return Extended{kLeft, kCtrlLeft, 0};
      case SDLK_KP_6:
        return Extended{kRight, kCtrlRight, 0};
      case SDLK_KP_1:
        return Extended{kEnd, kCtrlEnd, 0};
      case SDLK_KP_2:
        return Extended{kDown, grey::kCtrlDown, 0};
      case SDLK_KP_3:
        return Extended{kPageDown, kCtrlPageDown, 0};
      case SDLK_KP_0:
        return Extended{kInsert, grey::kCtrlInsert, 0};
      case SDLK_KP_PERIOD:
        return Extended{kDelete, grey::kCtrlDelete, 0};
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

KeyPress decode_key_press(const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  KeyPress press;

  // The window's own keys.
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  if ((alt && enter) || key.sym == SDLK_F11) {
    press.command = WindowCommand::kToggleFullscreen;
    press.swallow_text = true;
    return press;
  }
  if (key.sym == SDLK_F12) {
    press.command = WindowCommand::kToggleAspect;
    press.swallow_text = true;
    return press;
  }

  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) {
    const int n = static_cast<int>(key.sym - SDLK_F1);
    press.key = scan((alt     ? scan_code::kAltF1
                      : ctrl  ? scan_code::kCtrlF1
                      : shift ? scan_code::kShiftF1
                              : scan_code::kF1) +
                     n);
    return press;
  }
  if (const std::optional<Extended> ext = grey_key(key)) {
    const int code = alt ? ext->alt : ctrl ? ext->ctrl : ext->plain;
    if (code != 0) press.key = scan(code);
    press.swallow_text = true;
    return press;
  }

  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      press.key = Text("\r");
      return press;
    case SDLK_ESCAPE:
      press.key = Text("\x1b");
      return press;
    case SDLK_BACKSPACE:
      press.key = alt ? scan(grey::kAltBackspace) : Text("\b");
      return press;
    case SDLK_TAB:
      if (alt) return press;  // the desktop's own switch
      press.key = shift ? scan(scan_code::kShiftTab) : Text("\t");
      return press;
    default:
      break;
  }

  const int letter = letter_of(key.scancode);
  if (alt) {
    press.alt_gr_possible = (key.mod & KMOD_RALT) != 0 && (key.mod & KMOD_LALT) == 0;
    press.plain = key.sym < 0x110000 ? static_cast<char32_t>(key.sym) : 0;
    // Alt with a letter or a digit: 0 and the key's scan code; the character
    // SDL also sends as text is not typed.
    press.swallow_text = true;
    if (letter != 0) {
      press.key = scan(scan_code::of_letter(static_cast<char>(letter - 'a' + 'A')));
    } else if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0) {
      press.key = scan(scan_code::kAlt1 + (key.scancode - SDL_SCANCODE_1));
    }
    return press;
  }
  if (ctrl && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    // Ctrl with a letter of the layout: codes 1..26 (Ctrl+C is 3, a key like any other).
    press.key = Text(1, static_cast<char>(key.sym - SDLK_a + 1));
    press.swallow_text = true;
    return press;
  }
  return press;
}

WindowCommand KeyboardDecoder::key_press(const SDL_Keysym& key, std::vector<Text>& out) {
  flush(out);
  const KeyPress press = decode_key_press(key);
  swallow_text_ = press.swallow_text;
  if (press.alt_gr_possible) {
    held_ = true;
    held_key_ = press.key;
    held_plain_ = press.plain;
    swallow_text_ = false;
    return press.command;
  }
  if (press.key) out.push_back(*press.key);
  return press.command;
}

void KeyboardDecoder::text_input(const char* utf8, std::vector<Text>& out) {
  std::vector<Text> keys = decode_text_input(utf8);
  if (held_) {
    held_ = false;
    // The key's own character, in either case: Right Alt was Alt.
    const std::string text = utf8;
    const bool own = held_plain_ < 0x80 && text.size() == 1 &&
                     (text[0] == static_cast<char>(held_plain_) ||
                      (held_plain_ >= 'a' && held_plain_ <= 'z' &&
                       text[0] == static_cast<char>(held_plain_ - 'a' + 'A')));
    if (own) {
      if (held_key_) out.push_back(*held_key_);
      return;
    }
  } else if (swallow_text_) {
    swallow_text_ = false;
    return;
  }
  for (Text& k : keys) out.push_back(std::move(k));
}

void KeyboardDecoder::flush(std::vector<Text>& out) {
  if (held_ && held_key_) out.push_back(*held_key_);
  held_ = false;
}

std::vector<Text> decode_text_input(const char* utf8) {
  std::vector<Text> keys;
  for (const char32_t c : utf8_to_unicode(utf8)) {
    // Control characters come as key presses; text input never types them.
    if (c < 32 || c == 127) continue;
    if (const std::optional<std::uint8_t> code = cp437_from_unicode(c)) {
      keys.push_back(Text(1, static_cast<char>(*code)));
    }
  }
  return keys;
}

}  // namespace window
