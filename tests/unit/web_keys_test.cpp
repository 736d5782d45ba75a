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
