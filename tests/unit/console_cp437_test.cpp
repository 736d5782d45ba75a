// Code page 437 both ways: glyphs for the screen, codes for typed characters.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "console/cp437.hpp"

namespace {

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
  EXPECT_EQ(cp437_to_utf8("\xc9\xcd\xbb Pagina 1 \x82"),
            "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 Pagina 1 \xc3\xa9");
  EXPECT_EQ(cp437_to_utf8(""), "");
}

TEST(Cp437, UnmappedCharactersGiveNothing) {
  for (char32_t c : {U'€', U'Ł', U'☃', U'中', U'\u0100', U'\U0001F600'}) {
    EXPECT_EQ(cp437_from_unicode(c), std::nullopt) << static_cast<unsigned>(c);
  }
}

}  // namespace
