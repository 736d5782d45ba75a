// Code page 437 both ways: glyphs for the screen, codes for typed characters.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "console/cp437.hpp"

namespace {

// Checks that code page bytes and Unicode characters convert into each other without loss, and
// that UTF-8 is read strictly. The table kCp437ToUnicode gives the glyph for a code, and
// cp437_from_unicode goes back, returning an empty optional where no code exists. The first tests
// walk code ranges through both directions, then literal cases pin single table entries. The last
// two tests cover decode_utf8, one character per call, and the whole-text functions. The tests
// share no state and can run in any order.
TEST(Cp437, UpperHalfRoundTrips) {
  std::set<char32_t> glyphs;
  for (int code = 128; code < 256; ++code) {
    const char32_t glyph = kCp437ToUnicode[code];
    EXPECT_GE(glyph, 0x80u) << "code " << code;
    glyphs.insert(glyph);
    EXPECT_EQ(cp437_from_unicode(glyph), std::optional<std::uint8_t>(code)) << "code " << code;
  }
  EXPECT_EQ(glyphs.size(), 128u);  // no glyph twice
}

TEST(Cp437, PrintableAsciiIsItself) {
  // The range stops at 126 because 127 is drawn as ⌂, and codes below 32 have symbols too, so
  // neither maps to itself.
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(kCp437ToUnicode[code], static_cast<char32_t>(code));
    EXPECT_EQ(cp437_from_unicode(static_cast<char32_t>(code)), std::optional<std::uint8_t>(code));
    EXPECT_EQ(cp437_glyph_utf8(static_cast<std::uint8_t>(code)),
              std::string(1, static_cast<char>(code)));
  }
}

TEST(Cp437, GlyphsTheGameDraws) {
  struct Case {
    char32_t glyph;
    int code;
    const char* utf8;
  };
  // The third field is the glyph's UTF-8 form: é is U+00E9, whose bits 00011 101001 go into
  // 110xxxxx 10xxxxxx as C3 A9. The last entry is a no-break space, which must stay distinct from
  // the plain blank, code 32.
  const std::vector<Case> cases = {
      {U'é', 130, "\xc3\xa9"},     {U'═', 205, "\xe2\x95\x90"},  {U'║', 186, "\xe2\x95\x91"},
      {U'░', 176, "\xe2\x96\x91"}, {U'│', 179, "\xe2\x94\x82"},  {U'▓', 178, "\xe2\x96\x93"},
      {U'█', 219, "\xe2\x96\x88"}, {U'╔', 201, "\xe2\x95\x94"},  {U'╝', 188, "\xe2\x95\x9d"},
      {U'ë', 137, "\xc3\xab"},     {U'\u00a0', 255, "\xc2\xa0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    EXPECT_EQ(kCp437ToUnicode[c.code], c.glyph);
    EXPECT_EQ(cp437_from_unicode(c.glyph), std::optional<std::uint8_t>(c.code));
    EXPECT_EQ(cp437_glyph_utf8(static_cast<std::uint8_t>(c.code)), c.utf8);
  }
  // 0xC9 is 201 (╔), 0xCD is 205 (═) and 0x82 is 130 (é). ASCII stays one byte each, so 14 bytes
  // in become 21 out.
  EXPECT_EQ(cp437_to_utf8("\xc9\xcd\xbb Pagina 1 \x82"),
            "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 Pagina 1 \xc3\xa9");
  EXPECT_EQ(cp437_to_utf8(""), "");
}

TEST(Cp437, UnmappedCharactersGiveNothing) {
  // Cutting a code point down to its low byte would wrongly match here: Ł is U+0141, which would
  // come out as 0x41, the letter A.
  for (char32_t c : {U'€', U'Ł', U'☃', U'中', U'\u0100', U'\U0001F600'}) {
    EXPECT_EQ(cp437_from_unicode(c), std::nullopt) << static_cast<unsigned>(c);
  }
}

TEST(Cp437, SymbolsOfTheLowCodesAreTypedAsThoseCodes) {
  // § on a German keyboard is 21, as the PC's keyboard driver gives it; the
  // symbols of the keys' own codes (Backspace, Tab, Ctrl+Enter, Enter, Esc)
  // press no key.
  const std::set<int> keys_own = {8, 9, 10, 13, 27};
  for (int code = 1; code < 32; ++code) {
    const std::optional<std::uint8_t> want =
        keys_own.count(code) ? std::nullopt : std::optional<std::uint8_t>(code);
    // The glyph goes through the table and back: code 21 gives §, which gives 21 again, while the
    // glyph of code 13 must give nothing.
    EXPECT_EQ(cp437_from_unicode(kCp437ToUnicode[code]), want) << "code " << code;
  }
  // The loop above takes its glyphs from the table, so these literals are what ties the codes to
  // particular symbols.
  EXPECT_EQ(cp437_from_unicode(U'§'), std::optional<std::uint8_t>(21));
  EXPECT_EQ(cp437_from_unicode(U'¶'), std::optional<std::uint8_t>(20));
  EXPECT_EQ(cp437_from_unicode(U'⌂'), std::optional<std::uint8_t>(127));
  EXPECT_EQ(cp437_from_unicode(U'←'), std::nullopt);
}

TEST(Cp437, Utf8DecodesStrictly) {
  using Status = Utf8Char::Status;
  // The length tells a caller how far to advance: 1 to 4 bytes for a character, 1 for an invalid
  // byte, 0 when more input is needed. The bytes are a std::string so that a NUL can be part of
  // them.
  struct Case {
    const char* what;
    std::string bytes;
    Status status;
    char32_t code_point;
    std::size_t length;
  };
  // The second byte decides most of the edges: after E0 it must be at least A0, after ED at most
  // 9F, after F0 at least 90, after F4 at most 8F. Some literals are split before "a", since a hex
  // escape would otherwise swallow it as another digit.
  const std::vector<Case> cases = {
      {"ASCII", "a!", Status::kChar, U'a', 1},
      {"NUL is a character", std::string(1, '\0'), Status::kChar, 0, 1},
      {"two bytes", "\xc3\xa9x", Status::kChar, U'é', 2},
      {"the first two-byte character", "\xc2\x80", Status::kChar, 0x80, 2},
      {"the last two-byte character", "\xdf\xbf", Status::kChar, 0x7FF, 2},
      {"three bytes", "\xe2\x95\x90", Status::kChar, U'═', 3},
      {"the first three-byte character", "\xe0\xa0\x80", Status::kChar, 0x800, 3},
      {"just below the surrogates", "\xed\x9f\xbf", Status::kChar, 0xD7FF, 3},
      {"just above the surrogates", "\xee\x80\x80", Status::kChar, 0xE000, 3},
      {"four bytes", "\xf0\x9f\x98\x80", Status::kChar, 0x1F600, 4},
      {"the last character", "\xf4\x8f\xbf\xbf", Status::kChar, 0x10FFFF, 4},
      {"a lone continuation byte", "\x80", Status::kInvalid, 0, 1},
      {"overlong two bytes (C0)", "\xc0\xaf", Status::kInvalid, 0, 1},
      {"overlong two bytes (C1)", "\xc1\xbf", Status::kInvalid, 0, 1},
      {"overlong three bytes", "\xe0\x80\xaf", Status::kInvalid, 0, 1},
      {"overlong three bytes, highest", "\xe0\x9f\xbf", Status::kInvalid, 0, 1},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", Status::kInvalid, 0, 1},
      {"a surrogate", "\xed\xa0\x80", Status::kInvalid, 0, 1},
      {"the last surrogate", "\xed\xbf\xbf", Status::kInvalid, 0, 1},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", Status::kInvalid, 0, 1},
      {"F5 and up lead nothing", "\xf5\x80\x80\x80", Status::kInvalid, 0, 1},
      {"FF", "\xff", Status::kInvalid, 0, 1},
      {"a lead byte, then ASCII",
       "\xc3"
       "a",
       Status::kInvalid, 0, 1},
      {"a three-byte lead cut by ASCII",
       "\xe2\x95"
       "a",
       Status::kInvalid, 0, 1},
      {"a lead byte at the end", "\xc3", Status::kIncomplete, 0, 0},
      {"two of three bytes", "\xe2\x95", Status::kIncomplete, 0, 0},
      {"three of four bytes", "\xf0\x9f\x98", Status::kIncomplete, 0, 0},
      {"a lead whose next byte is already wrong is no beginning", "\xe0\x80", Status::kInvalid, 0,
       1},
      {"nothing at all", "", Status::kIncomplete, 0, 0},
  };
  for (const Case& c : cases) {
    const Utf8Char got = decode_utf8(c.bytes);
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(got.code_point, c.code_point) << c.what;
    EXPECT_EQ(got.length, c.length) << c.what;
  }
}

TEST(Cp437, Utf8TextsAndBack) {
  // One character of each length, 1 + 2 + 3 + 4 bytes, becomes four code points. In the next check
  // the cut-off E2 95 at the end counts as two bad bytes, although decode_utf8 alone calls it
  // incomplete.
  EXPECT_EQ(utf8_to_unicode("a\xc3\xa9\xe2\x95\x90\xf0\x9f\x98\x80"), U"aé═\U0001F600");
  // Each bad byte is one replacement character; the good ones around it stay.
  EXPECT_EQ(utf8_to_unicode("\xff"
                            "a\xc0\xaf"
                            "b\xe2\x95"),
            U"\uFFFDa\uFFFD\uFFFDb\uFFFD\uFFFD");
  for (char32_t c : {U'a', U'é', U'═', U'\U0001F600', U'\U0010FFFF'}) {
    EXPECT_EQ(utf8_to_unicode(unicode_to_utf8(c)), std::u32string(1, c))
        << static_cast<unsigned>(c);
  }
}

}  // namespace
