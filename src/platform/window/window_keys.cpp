#include "platform/window/window_keys.hpp"

#include "console/cp437.hpp"
#include "console/keys.hpp"

#include <string_view>

namespace window {

namespace {

// What the key at this place types on a US keyboard, without Shift (the
// layout's own letters and digits come first, from `sym`); 0 for a key with
// no character.
char us_character(const SDL_Keysym& key) {
  if (key.sym >= 0x20 && key.sym < 0x7F && scan_code::of_character(static_cast<char>(key.sym)))
    return static_cast<char>(key.sym);
  return us_character_at(key.scancode);
}

// The grey keys: their scan codes (the keypad's doubles are the PC's rule,
// keypad_grey_scan).
std::uint8_t grey_scan(SDL_Keycode sym) {
  using namespace scan_code;
  switch (sym) {
    case SDLK_HOME:
      return kHome;
    case SDLK_UP:
      return kUp;
    case SDLK_PAGEUP:
      return kPageUp;
    case SDLK_LEFT:
      return kLeft;
    case SDLK_RIGHT:
      return kRight;
    case SDLK_END:
      return kEnd;
    case SDLK_DOWN:
      return kDown;
    case SDLK_PAGEDOWN:
      return kPageDown;
    case SDLK_INSERT:
      return kInsert;
    case SDLK_DELETE:
      return kDelete;
    default:
      return 0;
  }
}

// The keypad's digit keys (and its point): what they type with Num Lock on.
char keypad_character(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_0:
      return '0';
    case SDLK_KP_1:
      return '1';
    case SDLK_KP_2:
      return '2';
    case SDLK_KP_3:
      return '3';
    case SDLK_KP_4:
      return '4';
    case SDLK_KP_5:
      return '5';
    case SDLK_KP_6:
      return '6';
    case SDLK_KP_7:
      return '7';
    case SDLK_KP_8:
      return '8';
    case SDLK_KP_9:
      return '9';
    case SDLK_KP_PERIOD:
      return '.';
    default:
      return 0;
  }
}

char keypad_operator(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_DIVIDE:
      return '/';
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_KP_PLUS:
      return '+';
    default:
      return 0;
  }
}

}  // namespace

KeyPress decode_key_press(const SDL_Keysym& key) {
  const KeyMods mods{(key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_CTRL) != 0,
                     (key.mod & KMOD_ALT) != 0};
  const bool num_lock = (key.mod & KMOD_NUM) != 0;
  KeyPress press;

  // The window's own keys.
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  if ((mods.alt && enter) || key.sym == SDLK_F11) {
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
    press.key =
        pc_function_key(static_cast<std::uint8_t>(scan_code::kF1 + (key.sym - SDLK_F1)), mods);
    return press;
  }

  // The keypad's digits, by the PC's rule (pc_keypad_digit_key): with Num
  // Lock on they type (Shift turns them into the grey keys, as on the PC),
  // with it off they are the grey keys (and Shift makes them type).
  if (const char digit = keypad_character(key.sym)) {
    const bool types = num_lock != mods.shift;
    if (types && num_lock && !mods.ctrl && !mods.alt) {
      // The text input types it on the layout (a comma on some); a shifted
      // key with Num Lock off gets no text everywhere: the press types it.
      return press;
    }
    press.swallow_text = true;
    press.key = pc_keypad_digit_key(digit, mods, types);
    return press;
  }
  if (const std::uint8_t scan = grey_scan(key.sym)) {
    press.key = pc_function_key(scan, mods);
    press.swallow_text = true;
    return press;
  }
  if (const char op = keypad_operator(key.sym)) {
    // Without Ctrl and Alt the text input types it.
    if (mods.ctrl || mods.alt) {
      press.key = pc_keypad_operator_key(op, mods);
      press.swallow_text = true;
    }
    return press;
  }

  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      press.key = pc_character_key('\r', mods);
      return press;
    case SDLK_ESCAPE:
      press.key = pc_character_key('\x1b', mods);
      return press;
    case SDLK_BACKSPACE:
      press.key = pc_character_key('\b', mods);
      return press;
    case SDLK_TAB:
      if (mods.alt) return press;  // the desktop's own switch
      press.key = pc_character_key('\t', mods);
      return press;
    default:
      break;
  }

  if (!mods.alt && !mods.ctrl) return press;  // its text input types it
  // Alt or Ctrl with a key: the PC's key text from the key, never its text.
  press.swallow_text = true;
  const char c = us_character(key);
  if (c != 0) press.key = pc_character_key(c, mods);
  if (mods.alt) {
    press.alt_gr_possible = (key.mod & KMOD_RALT) != 0 && (key.mod & KMOD_LALT) == 0;
    press.plain = key.sym < 0x110000 ? static_cast<char32_t>(key.sym) : 0;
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
  std::string_view text = utf8;
  while (!text.empty()) {
    const Utf8Char c = decode_utf8(text);
    // Bytes that are no UTF-8 type nothing.
    if (c.status != Utf8Char::Status::kChar) {
      text.remove_prefix(1);
      continue;
    }
    text.remove_prefix(c.length);
    // Control characters come as key presses; text input never types them.
    if (c.code_point < 32 || c.code_point == 127) continue;
    // A character the PC has no code for is a key all the same: refused.
    const std::optional<std::uint8_t> code = cp437_from_unicode(c.code_point);
    keys.push_back(code ? Text(1, static_cast<char>(*code)) : key_without_code());
  }
  return keys;
}

}  // namespace window
