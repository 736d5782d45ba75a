#include "console/cp437.hpp"

#include <algorithm>
#include <utility>

namespace {

// Pairs (code point, code) for codes 128..255, sorted by code point.
using Reverse = std::array<std::pair<char32_t, std::uint8_t>, 128>;

Reverse make_reverse() {
  Reverse r{};
  for (int code = 128; code < 256; ++code) {
    r[code - 128] = {kCp437ToUnicode[code], static_cast<std::uint8_t>(code)};
  }
  std::sort(r.begin(), r.end());
  return r;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::optional<std::uint8_t> cp437_from_unicode(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  static const Reverse reverse = make_reverse();
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(c, std::uint8_t{0}));
  if (it != reverse.end() && it->first == c) return it->second;
  return std::nullopt;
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
  for (char ch : text) append_utf8(out, kCp437ToUnicode[static_cast<unsigned char>(ch)]);
  return out;
}
