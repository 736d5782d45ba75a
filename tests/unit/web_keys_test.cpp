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
  for (const Case& c : cases) EXPECT_EQ(web::page_key_number(c.key), c.number) << c.number;
}

TEST(WebKeys, TheNamedKeysCarryTheirScanCodes) {
  const std::string table = web::page_key_table_json();
  EXPECT_EQ(table.front(), '{');
  EXPECT_EQ(table.back(), '}');
  const char* entries[] = {
      "\"Enter\":13",    "\"Escape\":27",     "\"Backspace\":8",   "\"Home\":327",
      "\"ArrowUp\":328", "\"PageUp\":329",    "\"ArrowLeft\":331", "\"ArrowRight\":333",
      "\"End\":335",     "\"ArrowDown\":336", "\"PageDown\":337",  "\"Insert\":338",
      "\"Delete\":339",  "\"F1\":315",        "\"F5\":319",        "\"F10\":324"};
  for (const char* e : entries) EXPECT_NE(table.find(e), std::string::npos) << e;
  EXPECT_EQ(table.find("F11"), std::string::npos);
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
