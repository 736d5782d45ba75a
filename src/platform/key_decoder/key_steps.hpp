// Inside the key decoder: one step over the bytes at the front of the input
// (a token and what it means), shared by its three parts. Not for its users.
//
//   key_tokens.cpp   bytes to tokens: UTF-8, the C1 controls, Esc and what
//                    follows it, CSI and SS3 framing, the starts of strings
//   key_meaning.cpp  what a token means: the PC's keys (console/keys.hpp's
//                    one table), the kitty forms, the replies
//   key_decoder.cpp  timing and state: held bytes, the escape delay, strings
//                    skipped and given up, decode_key_bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "console/keys.hpp"
#include "platform/key_decoder/key_decoder.hpp"

namespace platform::key_steps {

inline constexpr char kEsc = '\x1b';
inline constexpr char kBel = '\x07';
// The C1 string terminator (ST), raw or as UTF-8 after 0xC2.
inline constexpr unsigned char kC1St = 0x9C;

enum class Kind : std::uint8_t {
  kKey,           // a key text
  kDrop,          // consumed, no key
  kMore,          // not complete yet: wait for more bytes
  kSkipString,    // an OSC, DCS or APC string starts: skipped to its end
  kSkipCsi,       // an overlong CSI sequence: skipped to its end
  kKittyReply,    // the kitty protocol's answer to CSI ? u
  kAttributes,    // the primary device attributes
  kCursorReport,  // where the cursor stands: ESC [ row ; column R
};

struct Step {
  Kind kind = Kind::kDrop;
  std::size_t length = 0;
  Text key;
  // A key from an escape sequence (a function key), not a typed character.
  bool sequence = false;
  // The place of a cursor position report.
  int column = 0;
  int row = 0;
};

inline Step key_step(std::size_t n, Text key, bool sequence = false) {
  return Step{Kind::kKey, n, std::move(key), sequence, 0};
}
inline Step drop_step(std::size_t n) {
  return Step{Kind::kDrop, n, {}, false, 0};
}
inline Step step_of(Kind kind, std::size_t n) {
  return Step{kind, n, {}, false, 0};
}
inline Step maybe_key(std::size_t n, std::optional<Text> key, bool sequence = false) {
  if (!key) return drop_step(n);
  return key_step(n, std::move(*key), sequence);
}

// ---- Meanings (key_meaning.cpp) ---------------------------------------------

// A typed character without modifiers: ASCII as itself (Enter 13, Backspace
// 8), anything else by its code page 437 glyph, or the key without a code.
std::optional<Text> plain_character(char32_t c);
// Alt with a typed character (Esc and the character): the PC's code for Alt
// with its key, or the key without a code for a character of no key of the
// US keyboard.
std::optional<Text> alt_character(char32_t c);
// The key an Esc in front of a key sequence makes of it (rxvt's Alt+arrows):
// the key with Alt.
std::optional<Text> with_alt(const Text& key);
// The meaning of a whole CSI sequence (`length` bytes) with its parameter
// bytes `body` and its final byte: a key, a reply, or nothing.
Step csi_meaning(std::string_view body, char final, std::size_t length);
// The same for an SS3 sequence with its parameters (ESC O 1 ; 5 P).
Step ss3_meaning(std::string_view params, char final, std::size_t length);

// ---- Tokens (key_tokens.cpp) ------------------------------------------------

// The step at the front of `s` (not empty). `no_more_input`: nothing follows
// these bytes, so a terminal key string that `s` begins is not waited for.
Step parse(std::string_view s, const KeyDecoderSetup& setup, bool no_more_input);
// What held bytes that will get no continuation are: a lone Esc is Esc, Esc
// Esc is Alt+Esc, Esc and one character is Alt with it, and anything else
// unfinished (a UTF-8 character, a sequence) is dropped whole.
Step cut_off(std::string_view s);

}  // namespace platform::key_steps
