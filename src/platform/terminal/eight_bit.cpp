#include "platform/terminal/eight_bit.hpp"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "console/cp437.hpp"

namespace platform {

namespace {

// The line-drawing letter for the codes 0xB0..0xDA (shades, boxes): double
// and mixed lines as the single line of the same shape, shades as the
// checker board. The blocks 0xDB..0xDF have none: line-drawing sets differ
// there (xterm's has no solid block, urxvt's fonts no scan lines).
constexpr char kLines[] =
    "aaaxuuukkuxkjjjk"  // B0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "mvwtqnttmlvwtqnv"  // C0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "vwwmmllnnjl";      // D0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌

// The blocks drawn as a space in reverse video where the locale has no
// character for them: a cell all in the foreground colour, which every
// terminal shows (the full block exactly; the left and right halves as it).
bool reversed_space(int code) {
  return code == 0xDB || code == 0xDD || code == 0xDE;
}

// ASCII stand-ins where neither the locale nor line drawing has the glyph
// (and for line drawing where the terminal has none), by code.
constexpr char kAscii0[] = " OOvvvv*oOoMFJJ*><|!PS-|^v><L-^v";  // 0x00..0x1F
constexpr char kAscii8[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 0x80..0x9F
    "aiounNao?--24!<>"                  // 0xA0..0xAF
    "###|++++++|+++++"                  // 0xB0..0xBF
    "++++-++++++++-++"                  // 0xC0..0xCF
    "+++++++++++#_##\""                 // 0xD0..0xDF
    "aBGpSsutFOOd8fen"                  // 0xE0..0xEF
    "=+><()/~o..vn2# ";                 // 0xF0..0xFF

char ascii_of(int code) {
  if (code < 0x20) return kAscii0[code];
  if (code < 0x7F) return static_cast<char>(code);
  if (code == 0x7F) return '^';
  return kAscii8[code - 0x80];
}

// Other glyphs line drawing has: degree, plus-minus, bullets, pi, less and
// greater or equal, pound, diamond, arrows. (Not the small square: the solid
// block it would take is missing from xterm's set.)
char line_of(int code) {
  if (code >= 0xB0 && code <= 0xDA) return kLines[code - 0xB0];
  switch (code) {
    case 0xF8:
      return 'f';
    case 0xF1:
      return 'g';
    case 0x07:
    case 0xF9:
    case 0xFA:
      return '~';
    case 0xE3:
      return '{';
    case 0xF3:
      return 'y';
    case 0xF2:
      return 'z';
    case 0x9C:
      return '}';
    case 0x04:
      return '`';
    case 0x18:
    case 0x1E:
      return '-';
    case 0x19:
    case 0x1F:
      return '.';
    case 0x1A:
    case 0x10:
      return '+';
    case 0x1B:
    case 0x11:
      return ',';
    default:
      return 0;
  }
}

// The locale's single byte for a character, or nothing.
int locale_byte(char32_t c) {
  char buf[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(buf, static_cast<wchar_t>(c), &state);
  if (n != 1) return -1;
  return static_cast<unsigned char>(buf[0]);
}

}  // namespace

EightBitCharset eight_bit_charset() {
  EightBitCharset set;
  for (int code = 0; code < 256; ++code) {
    const char32_t u = kCp437ToUnicode[code];
    EightBitGlyph& g = set.glyphs[code];
    g.byte = static_cast<unsigned char>(ascii_of(code));
    if (u >= 0x20 && u < 0x7F) continue;  // ASCII as itself
    const int b = locale_byte(u);
    if (b >= 0xA0) {
      g.byte = static_cast<unsigned char>(b);
    } else if (reversed_space(code)) {
      g.byte = ' ';
      g.reverse = true;
    } else {
      g.line = line_of(code);
    }
  }
  // The bytes typed: the locale's characters, or Latin-1 where the locale
  // has no character above ASCII.
  bool any = false;
  std::array<char32_t, 128> chars{};
  for (int b = 0x80; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t wc = 0;
    std::mbstate_t state{};
    if (std::mbrtowc(&wc, &byte, 1, &state) == 1) {
      chars[b - 0x80] = static_cast<char32_t>(wc);
      any = true;
    }
  }
  for (int b = 0x80; b < 0x100; ++b) {
    const char32_t c = any ? chars[b - 0x80] : static_cast<char32_t>(b);
    // C1 controls (0x80..0x9F in Latin-1) are no characters.
    const std::optional<std::uint8_t> code =
        c >= 0xA0 ? cp437_from_unicode(c) : std::optional<std::uint8_t>{};
    set.typed_codes[b - 0x80] = code.value_or(0);
  }
  return set;
}

std::string eight_bit_text(const std::wstring& text, const EightBitCharset& charset) {
  std::string out;
  for (wchar_t wc : text) {
    const auto c = static_cast<char32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const int b = locale_byte(c); b >= 0xA0) {
      out += static_cast<char>(b);
    } else if (const std::optional<std::uint8_t> code = cp437_from_unicode(c)) {
      const EightBitGlyph& g = charset.glyphs[*code];
      out += static_cast<char>(g.line != 0 || g.reverse ? ascii_of(*code) : g.byte);
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace platform
