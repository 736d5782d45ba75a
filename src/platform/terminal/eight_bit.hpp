// Playing on an 8-bit terminal (one not in UTF-8 mode): each code page 437
// glyph drawn as the locale's own character where its set has it, else with
// the terminal's line-drawing set (curses' ACS: boxes, shades, a few
// symbols), the solid blocks as a space in reverse video, else as the nearest
// ASCII; and the bytes typed read back in the same set.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct EightBitGlyph {
  // The byte to draw: the locale's character, or the ASCII stand-in where
  // the terminal has no line drawing for `line`.
  unsigned char byte = '?';
  // The line-drawing character (its letter in terminfo's acsc: 'q' is the
  // horizontal line), 0 when the glyph is drawn as `byte`.
  char line = 0;
  // Drawn in reverse video (with `byte` a space: a cell all in the
  // foreground colour).
  bool reverse = false;
};

struct EightBitCharset {
  std::array<EightBitGlyph, 256> glyphs;      // by code page 437 code
  std::array<std::uint8_t, 128> typed_codes;  // code of each byte 0x80..0xFF, 0 for none
};

// Both tables for the current locale's character set (LC_CTYPE). A locale
// that has only ASCII (C, POSIX) is taken to type Latin-1, as 8-bit
// terminals do by default.
EightBitCharset eight_bit_charset();

// A text (Unicode, such as the size notice) as the locale's bytes, each
// character the locale lacks as its ASCII stand-in.
std::string eight_bit_text(const std::wstring& text, const EightBitCharset& charset);

}  // namespace platform
