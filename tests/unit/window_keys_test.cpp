// The window's keyboard: SDL key presses and text input as the PC's key texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/window_keys.hpp"

namespace {

using window::WindowCommand;

SDL_Keysym press(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k{};
  k.sym = sym;
  // The place of the key on a US keyboard (SDL's keymap needs its video up).
  static const std::vector<std::pair<SDL_Keycode, SDL_Scancode>> kPlaces = {
      {SDLK_0, SDL_SCANCODE_0},
      {SDLK_MINUS, SDL_SCANCODE_MINUS},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
      {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
      {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
      {SDLK_COMMA, SDL_SCANCODE_COMMA},
      {SDLK_SLASH, SDL_SCANCODE_SLASH},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE},
      {SDLK_SPACE, SDL_SCANCODE_SPACE},
  };
  k.scancode = SDL_SCANCODE_UNKNOWN;
  if (sym >= SDLK_a && sym <= SDLK_z) {
    k.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (sym - SDLK_a));
  } else if (sym >= SDLK_1 && sym <= SDLK_9) {
    k.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (sym - SDLK_1));
  }
  for (const auto& [s, place] : kPlaces) {
    if (s == sym) k.scancode = place;
  }
  k.mod = mod;
  return k;
}

// A key at a place of the US keyboard whose layout types another character
// there (a German keyboard's § left of 1, ü right of P).
SDL_Keysym press_at(SDL_Scancode place, SDL_Keycode sym, Uint16 mod) {
  SDL_Keysym k{};
  k.scancode = place;
  k.sym = sym;
  k.mod = mod;
  return k;
}

Text scan(int code) {
  return Text{'\0', static_cast<char>(code)};
}

const std::optional<Text> kNothing = std::nullopt;

// Every press, one table: what the PC's keyboard gives for it, or nothing.
TEST(WindowKeys, KeyPressesGiveThePcKeyTexts) {
  struct Case {
    const char* what;
    SDL_Keysym key;
    std::optional<Text> text;
  };
  const Uint16 kNumOff = KMOD_NONE;
  const std::vector<Case> cases = {
      {"Enter", press(SDLK_RETURN), Text("\r")},
      {"keypad Enter", press(SDLK_KP_ENTER), Text("\r")},
      {"Shift+Enter", press(SDLK_RETURN, KMOD_LSHIFT), Text("\r")},
      {"Ctrl+Enter is 10", press(SDLK_RETURN, KMOD_LCTRL), Text("\n")},
      {"Ctrl+keypad Enter is 10", press(SDLK_KP_ENTER, KMOD_RCTRL), Text("\n")},
      {"Esc", press(SDLK_ESCAPE), Text("\x1b")},
      {"Shift+Esc", press(SDLK_ESCAPE, KMOD_LSHIFT), Text("\x1b")},
      {"Alt+Esc", press(SDLK_ESCAPE, KMOD_LALT), scan(1)},
      {"Backspace", press(SDLK_BACKSPACE), Text("\b")},
      {"Shift+Backspace", press(SDLK_BACKSPACE, KMOD_LSHIFT), Text("\b")},
      {"Ctrl+Backspace is 127", press(SDLK_BACKSPACE, KMOD_LCTRL), Text("\x7f")},
      {"Alt+Backspace", press(SDLK_BACKSPACE, KMOD_LALT), scan(14)},
      {"Tab", press(SDLK_TAB), Text("\t")},
      {"Shift+Tab", press(SDLK_TAB, KMOD_LSHIFT), scan(15)},
      {"Ctrl+Tab", press(SDLK_TAB, KMOD_LCTRL), scan(148)},
      {"Alt+Tab is the desktop's", press(SDLK_TAB, KMOD_LALT), kNothing},
      {"Ctrl+A", press(SDLK_a, KMOD_LCTRL), Text("\x01")},
      {"Ctrl+C", press(SDLK_c, KMOD_RCTRL), Text("\x03")},
      {"Ctrl+Shift+Z", press(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), Text("\x1a")},
      {"Ctrl+2 is 0, 3", press(SDLK_2, KMOD_LCTRL), scan(3)},
      {"Ctrl+6 is 30", press(SDLK_6, KMOD_LCTRL), Text("\x1e")},
      {"Ctrl+- is 31", press(SDLK_MINUS, KMOD_LCTRL), Text("\x1f")},
      {"Ctrl+[ is 27", press(SDLK_LEFTBRACKET, KMOD_LCTRL), Text("\x1b")},
      {"Ctrl+\\ is 28", press(SDLK_BACKSLASH, KMOD_LCTRL), Text("\x1c")},
      {"Ctrl+] is 29", press(SDLK_RIGHTBRACKET, KMOD_LCTRL), Text("\x1d")},
      {"Ctrl+Space is Space", press(SDLK_SPACE, KMOD_LCTRL), Text(" ")},
      // Keys the PC gives nothing for with Ctrl: 0 and the key's scan code,
      // which no screen takes.
      {"Ctrl+1", press(SDLK_1, KMOD_LCTRL), scan(2)},
      {"Ctrl+9", press(SDLK_9, KMOD_LCTRL), scan(10)},
      {"Ctrl+0", press(SDLK_0, KMOD_RCTRL), scan(11)},
      {"Ctrl+=", press(SDLK_EQUALS, KMOD_LCTRL), scan(13)},
      {"Ctrl+;", press(SDLK_SEMICOLON, KMOD_LCTRL), scan(39)},
      {"Ctrl+/", press(SDLK_SLASH, KMOD_LCTRL), scan(53)},
      {"Ctrl+§ (German, left of 1)", press_at(SDL_SCANCODE_GRAVE, 0xA7, KMOD_LCTRL), scan(41)},
      {"Ctrl+Ü (German, right of P) is Ctrl+[",
       press_at(SDL_SCANCODE_LEFTBRACKET, 0xFC, KMOD_LCTRL), Text("\x1b")},
      {"F1", press(SDLK_F1), scan(59)},
      {"F10", press(SDLK_F10), scan(68)},
      {"Shift+F1", press(SDLK_F1, KMOD_LSHIFT), scan(84)},
      {"Shift+F10", press(SDLK_F10, KMOD_RSHIFT), scan(93)},
      {"Ctrl+F1", press(SDLK_F1, KMOD_LCTRL), scan(94)},
      {"Ctrl+F10", press(SDLK_F10, KMOD_LCTRL), scan(103)},
      {"Alt+F1", press(SDLK_F1, KMOD_LALT), scan(104)},
      {"Alt+F10", press(SDLK_F10, KMOD_LALT), scan(113)},
      {"Alt+A", press(SDLK_a, KMOD_LALT), scan(30)},
      {"Alt+J", press(SDLK_j, KMOD_RALT), scan(36)},
      {"Alt+Q", press(SDLK_q, KMOD_LALT), scan(16)},
      {"Alt+Z", press(SDLK_z, KMOD_LALT), scan(44)},
      {"Ctrl+Alt+A counts Alt", press(SDLK_a, KMOD_LALT | KMOD_LCTRL), scan(30)},
      {"Alt+1", press(SDLK_1, KMOD_LALT), scan(120)},
      {"Alt+0", press(SDLK_0, KMOD_LALT), scan(129)},
      {"Alt+-", press(SDLK_MINUS, KMOD_LALT), scan(130)},
      {"Alt+=", press(SDLK_EQUALS, KMOD_LALT), scan(131)},
      {"Alt+[", press(SDLK_LEFTBRACKET, KMOD_LALT), scan(26)},
      {"Alt+;", press(SDLK_SEMICOLON, KMOD_LALT), scan(39)},
      {"Alt+Space is Space", press(SDLK_SPACE, KMOD_LALT), Text(" ")},
      {"Ctrl+keypad /", press(SDLK_KP_DIVIDE, KMOD_LCTRL), scan(149)},
      {"Ctrl+keypad *", press(SDLK_KP_MULTIPLY, KMOD_LCTRL), scan(150)},
      {"Ctrl+keypad -", press(SDLK_KP_MINUS, KMOD_LCTRL), scan(142)},
      {"Ctrl+keypad +", press(SDLK_KP_PLUS, KMOD_LCTRL), scan(144)},
      {"Alt+keypad /", press(SDLK_KP_DIVIDE, KMOD_LALT), scan(164)},
      {"Alt+keypad *", press(SDLK_KP_MULTIPLY, KMOD_LALT), scan(55)},
      {"Alt+keypad -", press(SDLK_KP_MINUS, KMOD_LALT), scan(74)},
      {"Alt+keypad +", press(SDLK_KP_PLUS, KMOD_LALT), scan(78)},
      // The keypad with Num Lock on types digits as text (Shift makes them
      // the grey keys); with it off Shift makes them type.
      {"keypad 8, Num Lock on", press(SDLK_KP_8, KMOD_NUM), kNothing},
      {"Shift+keypad 8, Num Lock on", press(SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT), scan(72)},
      {"Shift+keypad 8, Num Lock off", press(SDLK_KP_8, KMOD_LSHIFT), Text("8")},
      {"Shift+keypad point, Num Lock off", press(SDLK_KP_PERIOD, KMOD_LSHIFT), Text(".")},
      {"Ctrl+keypad 8, Num Lock on", press(SDLK_KP_8, KMOD_NUM | KMOD_LCTRL), scan(141)},
      {"Alt+keypad 8 types nothing", press(SDLK_KP_8, KMOD_LALT), kNothing},
      {"keypad 5, Num Lock off", press(SDLK_KP_5, kNumOff), kNothing},
      {"Ctrl+keypad 5, Num Lock off", press(SDLK_KP_5, KMOD_LCTRL), kNothing},
  };
  for (const Case& c : cases) {
    const window::KeyPress p = window::decode_key_press(c.key);
    EXPECT_EQ(p.key, c.text) << c.what;
    EXPECT_EQ(p.command, WindowCommand::kNone) << c.what;
  }
}

// The grey keys and the keypad's keys with Num Lock off: the key, with Shift
// (the key itself), with Ctrl and with Alt, as the enhanced keyboard's BIOS
// gives them (0 and the code; 0 where it gives nothing).
TEST(WindowKeys, GreyAndKeypadKeysWithEveryModifier) {
  struct Grey {
    const char* what;
    SDL_Keycode sym;
    int plain, ctrl, alt;
  };
  const std::vector<Grey> keys = {
      {"Home", SDLK_HOME, 71, 119, 151},      {"Up", SDLK_UP, 72, 141, 152},
      {"Page Up", SDLK_PAGEUP, 73, 132, 153}, {"Left", SDLK_LEFT, 75, 115, 155},
      {"Right", SDLK_RIGHT, 77, 116, 157},    {"End", SDLK_END, 79, 117, 159},
      {"Down", SDLK_DOWN, 80, 145, 160},      {"Page Down", SDLK_PAGEDOWN, 81, 118, 161},
      {"Insert", SDLK_INSERT, 82, 146, 162},  {"Delete", SDLK_DELETE, 83, 147, 163},
      {"keypad 7", SDLK_KP_7, 71, 119, 0},    {"keypad 8", SDLK_KP_8, 72, 141, 0},
      {"keypad 9", SDLK_KP_9, 73, 132, 0},    {"keypad 4", SDLK_KP_4, 75, 115, 0},
      {"keypad 6", SDLK_KP_6, 77, 116, 0},    {"keypad 1", SDLK_KP_1, 79, 117, 0},
      {"keypad 2", SDLK_KP_2, 80, 145, 0},    {"keypad 3", SDLK_KP_3, 81, 118, 0},
      {"keypad 0", SDLK_KP_0, 82, 146, 0},    {"keypad point", SDLK_KP_PERIOD, 83, 147, 0},
  };
  auto want = [](int code) { return code == 0 ? kNothing : std::optional<Text>(scan(code)); };
  for (const Grey& g : keys) {
    const struct {
      const char* mod_name;
      Uint16 mod;
      std::optional<Text> text;
    } forms[] = {
        {"", KMOD_NONE, want(g.plain)},
        {"Shift+", KMOD_LSHIFT, want(g.plain)},
        {"Ctrl+", KMOD_LCTRL, want(g.ctrl)},
        {"Alt+", KMOD_LALT, want(g.alt)},
    };
    // Shift with the keypad's keys types their digits: the other table.
    const bool keypad = g.sym >= SDLK_KP_1 && g.sym <= SDLK_KP_PERIOD;
    for (const auto& f : forms) {
      if (keypad && f.mod == KMOD_LSHIFT) continue;
      const window::KeyPress p = window::decode_key_press(press(g.sym, f.mod));
      EXPECT_EQ(p.key, f.text) << f.mod_name << g.what;
      EXPECT_TRUE(p.swallow_text) << f.mod_name << g.what;
    }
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
  // Ctrl with a digit or a sign never types it.
  for (SDL_Keycode sym : {SDLK_1, SDLK_9, SDLK_2, SDLK_SEMICOLON, SDLK_SPACE}) {
    EXPECT_TRUE(window::decode_key_press(press(sym, KMOD_LCTRL)).swallow_text) << sym;
  }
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
      {"\xE2\x82\xAC", {key_without_code()}},  // € has no code: refused
      {"x\xE2\x82\xACy", {"x", key_without_code(), "y"}},
      {"\xC3\xB8", {key_without_code()}},      // ø neither
      {"\x80z", {"z"}},                        // a stray continuation byte
      {"\xC3", {}},                            // cut short
      {"\t\r", {}},                            // control characters come as presses
      {"\xc2\xa7\xc2\xb6", {"\x15", "\x14"}},  // § 21, ¶ 20 (a German keyboard's §)
      {"\xe2\x86\x90\xe2\x99\xaa", {key_without_code(), key_without_code()}},  // ← and ♪
                                                                               // are Esc's and
                                                                               // Enter's
      {"\xc0\xaf\xed\xa0\x80z", {"z"}},  // an overlong / and a surrogate are no characters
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
      {"AltGr+E typing €, which has no code: refused",
       {{SDLK_e, KMOD_RALT}, {0, 0, "\xE2\x82\xAC"}},
       {key_without_code()}},
      // Both Alt keys held: Alt, never AltGr, whatever text follows.
      {"Left and Right Alt+Q with @ as its text: Alt+Q",
       {{SDLK_q, KMOD_LALT | KMOD_RALT}, {0, 0, "@"}},
       {scan(16)}},
      {"Left and Right Alt+E, then B typed: in order",
       {{SDLK_e, KMOD_LALT | KMOD_RALT}, {0, 0, "\xC3\xA9"}, {SDLK_b}, {0, 0, "b"}},
       {scan(18), "b"}},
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
