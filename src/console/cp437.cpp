/*
 * Converts between UTF-8, Unicode code points and code page 437 bytes. Outwards, a byte is looked
 * up in kCp437ToUnicode and encoded by append_utf8. Inwards, decode_utf8 reads one character from
 * the front, the caller steps past it, and the code point is sought in a reverse table built from
 * the same forward table on first use. The two whole-string decoders differ on bad input:
 * utf8_to_unicode puts U+FFFD and goes on, utf8_to_cp437 gives up the whole text.
 */
#include "console/cp437.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Pairs (code point, code) of the codes whose glyphs are no ASCII: 1..31,
// 127 and 128..255, sorted by code point.
using Reverse = std::vector<std::pair<char32_t, std::uint8_t>>;

Reverse make_reverse() {
  Reverse r;
  for (int code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    r.emplace_back(kCp437ToUnicode[code], static_cast<std::uint8_t>(code));
  }
  // The binary search in cp437_from_glyph depends on this order.
  std::sort(r.begin(), r.end());
  return r;
}

// The codes that are keys of their own: a typed symbol does not press them.
bool is_key_code(std::uint8_t code) {
  // Backspace, Tab, line feed, Enter and Esc. Without this test, typing the note sign of code 13
  // would press Enter.
  return code == 8 || code == 9 || code == 10 || code == 13 || code == 27;
}

// The lead byte tells the length and each later byte carries six bits: U+00E9 becomes C3 A9. The
// caller passes a valid code point; nothing is checked here.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::optional<std::uint8_t> cp437_from_glyph(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  static const Reverse reverse = make_reverse();
  // Code 0 makes the smallest pair for this code point, so the search lands on its first entry if
  // it has one.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(c, std::uint8_t{0}));
  if (it != reverse.end() && it->first == c) return it->second;
  return std::nullopt;
}

std::optional<std::uint8_t> cp437_from_unicode(char32_t c) {
  // Control characters pass through as keys here, whereas cp437_from_glyph looks them up as
  // glyphs.
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  const std::optional<std::uint8_t> code = cp437_from_glyph(c);
  if (code && is_key_code(*code)) return std::nullopt;
  return code;
}

Utf8Char decode_utf8(std::string_view s) {
  using Status = Utf8Char::Status;
  if (s.empty()) return {Status::kIncomplete, 0, 0};
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {Status::kChar, b0, 1};
  std::size_t len = 0;
  char32_t cp = 0;
  // The second byte's range: narrower after the leads whose full range would
  // allow overlong forms, surrogates or code points beyond U+10FFFF.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 < 0xC2) {
    return {Status::kInvalid, 0, 1};  // a continuation byte, or the lead of an overlong form
  } else if (b0 < 0xE0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 < 0xF0) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 < 0xF5) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {Status::kInvalid, 0, 1};
  }
  for (std::size_t i = 1; i < len; ++i) {
    // Bytes present are checked first: E2 82 alone is incomplete, but E2 41 is already invalid.
    if (i >= s.size()) return {Status::kIncomplete, 0, 0};
    const auto b = static_cast<unsigned char>(s[i]);
    // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh.
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return {Status::kInvalid, 0, 1};
    // For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
    cp = cp << 6 | (b & 0x3F);
  }
  return {Status::kChar, cp, len};
}

std::u32string utf8_to_unicode(std::string_view utf8) {
  std::u32string out;
  while (!utf8.empty()) {
    const Utf8Char c = decode_utf8(utf8);
    if (c.status == Utf8Char::Status::kChar) {
      out += c.code_point;
      utf8.remove_prefix(c.length);
    } else {
      out += U'\uFFFD';
      // An incomplete character has length 0, so the step must be a fixed 1 or the loop would
      // never end. A cut-off E2 82 gives two U+FFFD.
      utf8.remove_prefix(1);
    }
  }
  return out;
}

std::string unicode_to_utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

std::string cp437_glyph_utf8(std::uint8_t code) {
  std::string out;
  append_utf8(out, kCp437ToUnicode[code]);
  return out;
}

std::string cp437_to_utf8(const std::string& text) {
  std::string out;
  // Where char is signed, codes from 128 up would be negative indexes without the cast.
  for (char ch : text) append_utf8(out, kCp437ToUnicode[static_cast<unsigned char>(ch)]);
  return out;
}

std::optional<std::string> utf8_to_cp437(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const Utf8Char c = decode_utf8(utf8);
    if (c.status != Utf8Char::Status::kChar) return std::nullopt;
    // The text is taken as glyphs, so a line feed or a tab in it does not pass as a key code.
    const std::optional<std::uint8_t> code = cp437_from_glyph(c.code_point);
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
    utf8.remove_prefix(c.length);
  }
  return out;
}
