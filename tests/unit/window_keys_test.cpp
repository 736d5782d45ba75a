// The window's keyboard: SDL key presses and text input as the PC's key texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/window_keys.hpp"

namespace {

using window::WindowCommand;

SDL_Keysym press(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k{};
  k.sym = sym;
  // The place of the key on a US keyboard (SDL's keymap needs its video up).
  if (sym >= SDLK_a && sym <= SDLK_z) {
    k.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (sym - SDLK_a));
  } else if (sym >= SDLK_1 && sym <= SDLK_9) {
    k.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (sym - SDLK_1));
  } else if (sym == SDLK_0) {
    k.scancode = SDL_SCANCODE_0;
  } else {
    k.scancode = SDL_SCANCODE_UNKNOWN;
  }
  k.mod = mod;
  return k;
}

Text scan(int code) {
  return Text{'\0', static_cast<char>(code)};
}

TEST(WindowKeys, KeyPressesGiveThePcKeyTexts) {
  struct Case {
    const char* what;
    SDL_Keysym key;
    Text text;
  };
  const std::vector<Case> cases = {
      {"Enter", press(SDLK_RETURN), "\r"},
      {"keypad Enter", press(SDLK_KP_ENTER), "\r"},
      {"Esc", press(SDLK_ESCAPE), "\x1b"},
      {"Backspace", press(SDLK_BACKSPACE), "\b"},
      {"Tab", press(SDLK_TAB), "\t"},
      {"Shift+Tab", press(SDLK_TAB, KMOD_LSHIFT), scan(15)},
      {"Ctrl+A", press(SDLK_a, KMOD_LCTRL), "\x01"},
      {"Ctrl+C", press(SDLK_c, KMOD_RCTRL), "\x03"},
      {"Ctrl+Z", press(SDLK_z, KMOD_LCTRL), "\x1a"},
      {"Page Up", press(SDLK_PAGEUP), scan(73)},
      {"Page Down", press(SDLK_PAGEDOWN), scan(81)},
      {"Home", press(SDLK_HOME), scan(71)},
      {"Up", press(SDLK_UP), scan(72)},
      {"Left", press(SDLK_LEFT), scan(75)},
      {"Right", press(SDLK_RIGHT), scan(77)},
      {"End", press(SDLK_END), scan(79)},
      {"Down", press(SDLK_DOWN), scan(80)},
      {"Insert", press(SDLK_INSERT), scan(82)},
      {"Delete", press(SDLK_DELETE), scan(83)},
      {"F1", press(SDLK_F1), scan(59)},
      {"F10", press(SDLK_F10), scan(68)},
      {"Shift+F1", press(SDLK_F1, KMOD_LSHIFT), scan(84)},
      {"Ctrl+F1", press(SDLK_F1, KMOD_LCTRL), scan(94)},
      {"Alt+F1", press(SDLK_F1, KMOD_LALT), scan(104)},
      {"keypad 9, Num Lock off", press(SDLK_KP_9), scan(73)},
      {"keypad 3, Num Lock off", press(SDLK_KP_3), scan(81)},
      {"Alt+A", press(SDLK_a, KMOD_LALT), scan(30)},
      {"Alt+J", press(SDLK_j, KMOD_RALT), scan(36)},
      {"Alt+Q", press(SDLK_q, KMOD_LALT), scan(16)},
      {"Alt+Z", press(SDLK_z, KMOD_LALT), scan(44)},
      {"Alt+1", press(SDLK_1, KMOD_LALT), scan(120)},
      {"Alt+0", press(SDLK_0, KMOD_LALT), scan(129)},
      {"Ctrl+Page Up", press(SDLK_PAGEUP, KMOD_LCTRL), scan(132)},
  };
  for (const Case& c : cases) {
    const window::KeyPress p = window::decode_key_press(c.key);
    ASSERT_TRUE(p.key.has_value()) << c.what;
    EXPECT_EQ(*p.key, c.text) << c.what;
    EXPECT_EQ(p.command, WindowCommand::kNone) << c.what;
  }
}

TEST(WindowKeys, CharacterKeysComeAsTextAndAltOrCtrlDropsIt) {
  // A plain letter, digit or Space gives nothing as a press: its text input
  // types it. Alt or Ctrl with it gives the press's key text and drops the text.
  for (SDL_Keycode sym : {SDLK_a, SDLK_z, SDLK_1, SDLK_SPACE}) {
    const window::KeyPress plain = window::decode_key_press(press(sym));
    EXPECT_FALSE(plain.key.has_value()) << sym;
    EXPECT_FALSE(plain.swallow_text) << sym;
    const window::KeyPress shifted = window::decode_key_press(press(sym, KMOD_LSHIFT));
    EXPECT_FALSE(shifted.key.has_value()) << sym;
  }
  EXPECT_TRUE(window::decode_key_press(press(SDLK_a, KMOD_LALT)).swallow_text);
  EXPECT_TRUE(window::decode_key_press(press(SDLK_a, KMOD_LCTRL)).swallow_text);
  // With Num Lock on the keypad types its digits.
  EXPECT_FALSE(window::decode_key_press(press(SDLK_KP_9, KMOD_NUM)).key.has_value());
  // Modifiers alone are no keys.
  EXPECT_FALSE(window::decode_key_press(press(SDLK_LSHIFT)).key.has_value());
  EXPECT_FALSE(window::decode_key_press(press(SDLK_LALT)).key.has_value());
}

TEST(WindowKeys, WindowKeysNeverReachTheGame) {
  struct Case {
    const char* what;
    SDL_Keysym key;
    WindowCommand command;
  };
  const std::vector<Case> cases = {
      {"Alt+Enter", press(SDLK_RETURN, KMOD_LALT), WindowCommand::kToggleFullscreen},
      {"Alt+keypad Enter", press(SDLK_KP_ENTER, KMOD_RALT), WindowCommand::kToggleFullscreen},
      {"F11", press(SDLK_F11), WindowCommand::kToggleFullscreen},
      {"F12", press(SDLK_F12), WindowCommand::kToggleAspect},
  };
  for (const Case& c : cases) {
    const window::KeyPress p = window::decode_key_press(c.key);
    EXPECT_FALSE(p.key.has_value()) << c.what;
    EXPECT_EQ(p.command, c.command) << c.what;
    EXPECT_TRUE(p.swallow_text) << c.what;
  }
}

TEST(WindowKeys, TextInputGivesCodePage437Codes) {
  struct Case {
    const char* utf8;
    std::vector<Text> keys;
  };
  const std::vector<Case> cases = {
      {"a", {"a"}},
      {"aB1 ", {"a", "B", "1", " "}},
      {"\xC3\xA9", {"\x82"}},                  // é is 130
      {"\xC3\xBC\xC3\x9F", {"\x81", "\xE1"}},  // ü 129, ß 225
      {"\xE2\x82\xAC", {}},                    // € has no code
      {"x\xE2\x82\xACy", {"x", "y"}},
      {"\x80z", {"z"}},  // a stray continuation byte
      {"\xC3", {}},      // cut short
      {"\t\r", {}},      // control characters come as presses
  };
  for (const Case& c : cases) EXPECT_EQ(window::decode_text_input(c.utf8), c.keys) << c.utf8;
}

TEST(WindowKeys, RightAltIsAltOrAltGrAsItsTextShows) {
  // One event stream each: key presses (with their modifiers) and text inputs.
  struct Event {
    SDL_Keycode sym = 0;
    Uint16 mod = KMOD_NONE;
    const char* text = nullptr;  // a text input instead of a press
  };
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<Text> keys;
  };
  const std::vector<Case> cases = {
      {"a typed", {{SDLK_a}, {0, 0, "a"}}, {"a"}},
      {"Left Alt+A and its text", {{SDLK_a, KMOD_LALT}, {0, 0, "a"}}, {scan(30)}},
      {"Right Alt+E typing its own letter: Alt", {{SDLK_e, KMOD_RALT}, {0, 0, "e"}}, {scan(18)}},
      {"Right Alt+E with no text: Alt", {{SDLK_e, KMOD_RALT}}, {scan(18)}},
      {"AltGr+E typing é (US-International)", {{SDLK_e, KMOD_RALT}, {0, 0, "\xC3\xA9"}}, {"\x82"}},
      {"AltGr+Q typing @ (German)", {{SDLK_q, KMOD_RALT}, {0, 0, "@"}}, {"@"}},
      {"AltGr+E typing €, which has no code", {{SDLK_e, KMOD_RALT}, {0, 0, "\xE2\x82\xAC"}}, {}},
      {"Right Alt+E, then B typed: in order",
       {{SDLK_e, KMOD_RALT}, {SDLK_b}, {0, 0, "b"}},
       {scan(18), "b"}},
      {"AltGr é, then B: in order",
       {{SDLK_e, KMOD_RALT}, {0, 0, "\xC3\xA9"}, {SDLK_b}, {0, 0, "b"}},
       {"\x82", "b"}},
      {"Ctrl+A drops its text, the next text stays",
       {{SDLK_a, KMOD_LCTRL}, {SDLK_b}, {0, 0, "b"}},
       {"\x01", "b"}},
      {"Esc, then text without a press (an input method)",
       {{SDLK_ESCAPE}, {0, 0, "x"}},
       {"\x1b", "x"}},
  };
  for (const Case& c : cases) {
    window::KeyboardDecoder decoder;
    std::vector<Text> keys;
    for (const Event& e : c.events) {
      if (e.text != nullptr) {
        decoder.text_input(e.text, keys);
      } else {
        decoder.key_press(press(e.sym, e.mod), keys);
      }
    }
    decoder.flush(keys);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

}  // namespace
