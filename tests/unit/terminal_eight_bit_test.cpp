// An 8-bit terminal: the glyphs in the locale's set (ASCII in the C locale)
// or the line-drawing set, the bytes typed read as Latin-1 where the locale
// has nothing above ASCII; and the start-up probe's answers picked out of
// the input.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/key_decoder/key_decoder.hpp"
#include "platform/terminal/eight_bit.hpp"
#include "platform/terminal/keyboard_protocol.hpp"

namespace {

using platform::EightBitCharset;

// The C locale for one test, the one before afterwards.
class CLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

using TerminalEightBit = CLocale;

TEST_F(TerminalEightBit, GlyphsFromAsciiAndTheLineDrawingSet) {
  const EightBitCharset set = platform::eight_bit_charset();
  struct Case {
    int code;
    char line;             // 0: drawn as `byte`
    unsigned char byte;    // the byte, or the stand-in for a line
    bool reverse = false;  // `byte` in reverse video
  };
  // The blocks never through line drawing (sets differ there): the solid
  // ones a reversed space, the upper and lower halves ASCII.
  const Case cases[] = {
      {'A', 0, 'A'},    {'~', 0, '~'},    {0xCD, 'q', '-'},     {0xBA, 'x', '|'},
      {0xC9, 'l', '+'}, {0xBC, 'j', '+'}, {0xC4, 'q', '-'},     {0xC5, 'n', '+'},
      {0xB0, 'a', '#'}, {0xB2, 'a', '#'}, {0xDA, 'l', '+'},     {0xDB, 0, ' ', true},
      {0xDF, 0, '"'},   {0xDC, 0, '_'},   {0xDD, 0, ' ', true}, {0xDE, 0, ' ', true},
      {0xF8, 'f', 'o'}, {0x82, 0, 'e'},   {0x89, 0, 'e'},       {0x9A, 0, 'U'},
      {0xE1, 0, 'B'},   {0xFF, 0, ' '},   {0x00, 0, ' '},       {0x20, 0, ' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set.glyphs[c.code].line, c.line) << "code " << c.code;
    EXPECT_EQ(set.glyphs[c.code].byte, c.byte) << "code " << c.code;
    EXPECT_EQ(set.glyphs[c.code].reverse, c.reverse) << "code " << c.code;
  }
  // No glyph through the line-drawing letters that differ between sets: the
  // scan lines (o p r s, missing in urxvt's fonts) and the solid block (0,
  // missing in xterm's set, which curses then shows as #).
  const std::string uneven = "oprs0";
  for (int code = 0; code < 256; ++code) {
    const char line = set.glyphs[code].line;
    if (line != 0) {
      EXPECT_EQ(uneven.find(line), std::string::npos) << "code " << code;
    }
  }
}

TEST_F(TerminalEightBit, TypedBytesAreLatin1InTheCLocale) {
  const EightBitCharset set = platform::eight_bit_charset();
  EXPECT_EQ(set.typed_codes[0xE9 - 0x80], 130);  // é
  EXPECT_EQ(set.typed_codes[0xFC - 0x80], 129);  // ü
  EXPECT_EQ(set.typed_codes[0xA3 - 0x80], 156);  // £
  EXPECT_EQ(set.typed_codes[0xEB - 0x80], 137);  // ë
  EXPECT_EQ(set.typed_codes[0x9B - 0x80], 0);    // a C1 control (CSI), no character
  EXPECT_EQ(set.typed_codes[0x80 - 0x80], 0);
  EXPECT_EQ(set.typed_codes[0xFE - 0x80], 0);  // þ: no PC code
}

TEST_F(TerminalEightBit, NoticeTextInTheLocalesSet) {
  const EightBitCharset set = platform::eight_bit_charset();
  EXPECT_EQ(platform::eight_bit_text(L"Ctrl+C be\u00EBindigt \u2550", set), "Ctrl+C beeindigt -");
}

TEST_F(TerminalEightBit, TheDecoderTypesEachByteInTheSet) {
  platform::KeyDecoderSetup setup;
  setup.eight_bit = true;
  setup.eight_bit_codes = platform::eight_bit_charset().typed_codes;
  platform::KeyDecoderState state;
  std::vector<Text> keys;
  // é, a, ü, the C1 CSI byte with A (cursor up, as ESC [ A), then 1: no byte
  // waits for more.
  platform::decode_key_bytes(state, setup,
                             "\xE9"
                             "a\xFC\x9B"
                             "A1",
                             0, keys);
  const std::vector<Text> want = {Text(1, '\x82'), Text("a"), Text(1, '\x81'),
                                  extended_key(scan_code::kUp), Text("1")};
  EXPECT_EQ(keys, want);
  EXPECT_FALSE(platform::decode_deadline(state, setup).has_value());
  // Without the set the same é starts a UTF-8 sequence that never ends.
  setup.eight_bit = false;
  keys.clear();
  platform::KeyDecoderState utf8;
  platform::decode_key_bytes(utf8, setup, "\xE9", 0, keys);
  EXPECT_TRUE(keys.empty());
}

}  // namespace
