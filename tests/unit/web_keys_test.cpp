// The page's side of keys: key texts as the page's key numbers, the named
// keys' table, and an offer as the JSON the page parses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/web_keys.hpp"

namespace {

TEST(WebKeys, KeyTextsBecomeThePagesKeyNumbers) {
  struct Case {
    Text key;
    int number;
  };
  const Case cases[] = {
      {"a", 97},
      {"A", 65},
      {" ", 32},
      {"\r", 13},
      {"\x1b", 27},
      {Text(1, '\0'), 0},
      {"\x82", 130},
      {kKeyPageUp, 256 + 73},
      {kKeyPageDown, 256 + 81},
      {extended_key(scan_code::kF1), 256 + 59},
      {"", -1},
      {"ab", -1},
      {"\x01"
       "a",
       -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web::page_key_number(c.key), c.number) << c.number;
    // And back, for every number that is a key.
    if (c.number >= 0) {
      EXPECT_EQ(web::page_key_text(c.number), c.key) << c.number;
    }
  }
  for (const int none : {-1, 512, 100000}) EXPECT_EQ(web::page_key_text(none), "") << none;
}

// A key event (its DOM key and code, and the modifiers held) becomes the
// game's key number, or stays the browser's (-1).
TEST(WebKeys, KeyEventsBecomeKeyNumbersOrStayTheBrowsers) {
  using namespace web::key_event;
  struct Case {
    const char* key;
    const char* code;
    int modifiers;
    int number;
  };
  const Case cases[] = {
      // The named keys, with and without Shift and Ctrl.
      {"Enter", "Enter", 0, 13},
      {"Enter", "NumpadEnter", kCtrl, 10},
      {"Escape", "Escape", 0, 27},
      {"Backspace", "Backspace", 0, 8},
      {"Backspace", "Backspace", kCtrl, 127},
      {"Home", "Home", 0, 256 + 71},
      {"ArrowUp", "ArrowUp", 0, 256 + 72},
      {"PageUp", "PageUp", 0, 256 + 73},
      {"PageUp", "PageUp", kCtrl, 256 + 132},
      {"ArrowLeft", "ArrowLeft", 0, 256 + 75},
      {"ArrowRight", "ArrowRight", 0, 256 + 77},
      {"End", "End", 0, 256 + 79},
      {"ArrowDown", "ArrowDown", 0, 256 + 80},
      {"PageDown", "PageDown", 0, 256 + 81},
      {"Insert", "Insert", 0, 256 + 82},
      {"Delete", "Delete", 0, 256 + 83},
      {"F1", "F1", 0, 256 + 59},
      {"F1", "F1", kShift, 256 + 84},
      {"F10", "F10", 0, 256 + 68},
      // Characters: as code page 437 codes; the key without a code (0 and 0,
      // refused with a beep) for what it lacks.
      {"a", "KeyA", 0, 'a'},
      {"A", "KeyA", kShift, 'A'},
      {" ", "Space", 0, ' '},
      {"\xC3\xA9", "Digit2", 0, 130},                           // é on a French keyboard
      {"\xE2\x82\xAC", "KeyE", kAltGraph | kAlt | kCtrl, 256},  // € (AltGr), not in code page 437
      {"@", "KeyQ", kAltGraph | kAlt | kCtrl, '@'},             // AltGr types; no Ctrl of its own
      {"\xF0\x9F\x90\x8E", "", 0, 256},                         // a horse, no character of the PC's
      // Ctrl: the PC's control codes; by the US key in its place where the
      // layout hides or changes the character.
      {"c", "KeyC", kCtrl, 3},
      {"[", "BracketLeft", kCtrl, 27},
      {"\xC3\xBC", "BracketLeft", kCtrl, 27},      // ü, in the place of [ on a German keyboard
      {"\xC3\xA0", "Digit0", kCtrl, 256 + 11},     // à, in the place of 0 on a French keyboard
      {"\xC3\xB1", "Semicolon", kCtrl, 256 + 39},  // ñ: Ctrl+; is a refused key
      {"\xC3\xA7", "IntlBackslash", kCtrl, -1},    // no US key in that place
      {"9", "Digit9", kCtrl, 256 + 10},
      {" ", "Space", kCtrl, ' '},
      {"/", "NumpadDivide", kCtrl, 256 + 149},
      {"+", "NumpadAdd", 0, '+'},
      // The browser's keys.
      {"r", "KeyR", kCtrl, -1},
      {"R", "KeyR", kCtrl | kShift, -1},
      {"l", "KeyL", kCtrl, -1},
      {"p", "KeyP", kCtrl, -1},
      {"F5", "F5", 0, -1},
      {"F11", "F11", 0, -1},
      {"F12", "F12", 0, -1},
      {"Tab", "Tab", 0, -1},
      {"x", "KeyX", kAlt, -1},
      {"a", "KeyA", kMeta, -1},
      {"a", "KeyA", kComposing, -1},
      {"Shift", "ShiftLeft", kShift, -1},
      {"Dead", "Quote", 0, -1},
      {"\x7f", "", 0, -1},
      {"", "", 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web::page_key_of_event(c.key, c.code, c.modifiers), c.number)
        << c.key << " " << c.code << " " << c.modifiers;
  }
}

// Every place of the main block by its DOM code, and nothing else.
TEST(WebKeys, KeyCodesNameTheirPlaces) {
  struct Case {
    const char* code;
    char us;
  };
  const Case cases[] = {{"KeyA", 'a'},
                        {"KeyZ", 'z'},
                        {"Digit1", '1'},
                        {"Digit9", '9'},
                        {"Digit0", '0'},
                        {"Minus", '-'},
                        {"Equal", '='},
                        {"BracketLeft", '['},
                        {"BracketRight", ']'},
                        {"Backslash", '\\'},
                        {"Semicolon", ';'},
                        {"Quote", '\''},
                        {"Backquote", '`'},
                        {"Comma", ','},
                        {"Period", '.'},
                        {"Slash", '/'},
                        {"Space", ' '},
                        {"IntlBackslash", 0},
                        {"Key", 0},
                        {"Keya", 0},
                        {"Numpad1", 0},
                        {"Enter", 0},
                        {"", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(us_character_at(web::usage_of_code(c.code)), c.us) << c.code;
  }
}

// The page asks the one PC key table what a key gives with its modifiers:
// Ctrl with a key the PC has no code for is a refused key (0 and its scan
// code), not nothing.
TEST(WebKeys, ModifiedKeysComeFromThePcKeyTable) {
  constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
  struct Case {
    int kind, value, mods, number;
  };
  const Case cases[] = {
      {0, '[', kCtrl, 27},
      {0, '\r', kCtrl, 10},
      {0, '\r', 0, 13},
      {0, '2', kCtrl, 256 + 3},
      {0, '@', kCtrl | kShift, 256 + 3},
      {0, '6', kCtrl, 30},
      {0, '-', kCtrl, 31},
      {0, '9', kCtrl, 256 + 10},
      {0, '1', kCtrl, 256 + 2},
      {0, 'c', kCtrl, 3},
      {0, 'x', kAlt, 256 + 45},
      {0, '\b', kCtrl, 127},
      {0, ' ', kCtrl, 32},
      {0, '\x82', kCtrl, -1},
      {1, 59, kShift, 256 + 84},
      {1, 59, kCtrl, 256 + 94},
      {1, 73, kCtrl, 256 + 132},
      {1, 72, kShift, 256 + 72},
      {1, 200, 0, -1},
      {2, '/', kCtrl, 256 + 149},
      {2, '+', 0, '+'},
      {2, 'x', kCtrl, -1},
      {3, 'a', 0, -1},
      {0, 300, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web::page_pc_key(c.kind, c.value, c.mods), c.number)
        << c.kind << " " << c.value << " " << c.mods;
  }
}

TEST(WebKeys, AnOfferIsJsonWithTextsInUtf8) {
  EXPECT_EQ(web::offer_json({}), "[]");
  const std::vector<OfferedKey> offer = {
      {"1", "1. Glimbortuvaks spelen", "1, Glimbortuvaks spelen", false},
      // A quote, a backslash, code 7 (code page 437's bullet glyph) and its
      // e acute.
      {kKeyPageDown, "PgDn \"\\\x07", "caf\x82", false},
      {" ", "Druk op een toets", "Druk op een toets", true},
  };
  EXPECT_EQ(web::offer_json(offer),
            "[{\"key\":49,\"caption\":\"1. Glimbortuvaks spelen\",\"label\":\"1, Glimbortuvaks "
            "spelen\",\"any\":false},"
            "{\"key\":337,\"caption\":\"PgDn \\\"\\\\\xE2\x80\xA2\",\"label\":\"caf\xC3\xA9\","
            "\"any\":false},"
            "{\"key\":32,\"caption\":\"Druk op een toets\",\"label\":\"Druk op een toets\","
            "\"any\":true}]");
}

}  // namespace
