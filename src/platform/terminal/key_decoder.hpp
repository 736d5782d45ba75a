// The terminal's input bytes as the game's key texts: one decoder for
// everything a terminal sends. A pure function over explicit state: the bytes
// that arrived (and when), the bytes still held from before, the terminal's
// own key strings and the escape delay decide every key.
//
// - UTF-8 text becomes code page 437 characters; a byte that starts no valid
//   UTF-8 sequence is dropped alone, and so is a character without a code
//   page 437 glyph; the bytes after it decode as usual.
// - Key strings: the terminal's own (terminfo), then the common xterm, rxvt
//   and Linux console forms, with Shift, Ctrl and Alt where the PC has a code
//   for the combination, and the kitty keyboard protocol's CSI u forms.
// - Esc followed by a key that is already there is Alt with that key: a
//   letter gives 0 and its scan code, a digit 0 and 120..129, F1..F10 their
//   Alt codes; any other Alt key is dropped. An Esc that nothing follows
//   within the escape delay is Esc.
// - Reports that are no keys (focus, mouse, device attributes, OSC, DCS and
//   APC strings, paste markers, unknown, cut-off or overlong sequences) are
//   consumed whole and dropped; pasted text counts as typed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.hpp"

namespace platform {

// One key string a terminal sends and the key text it stands for.
struct KeyString {
  std::string bytes;
  Text key;
};

// What the decoder knows about the terminal: its key strings (tried before
// the built-in forms) and how long an Esc waits for what may follow it.
struct KeyDecoderSetup {
  std::vector<KeyString> strings;
  std::int64_t escape_delay_ns = 25'000'000;
  // An 8-bit terminal (not in UTF-8): each byte 0x80..0xFF is one character
  // of its set, typed as the code page 437 code in `eight_bit_codes` (0: a
  // character the PC has no code for, dropped).
  bool eight_bit = false;
  std::array<std::uint8_t, 128> eight_bit_codes{};
};

// The escape delay in force: ESCDELAY (milliseconds) when the user set it to
// a number, else 25 ms. `escdelay` is the variable's value or null.
std::int64_t escape_delay_from(const char* escdelay);

// What the decoder carries from one call to the next.
struct KeyDecoderState {
  // The bytes of a key or report not yet complete (at most a few dozen).
  std::string held;
  // When the last byte arrived: the held bytes are decided one escape delay
  // later if nothing follows.
  std::int64_t last_byte_ns = 0;
  // Inside a long report that is skipped without being kept: a string (OSC,
  // DCS, APC; `kStringEsc` after an Esc in it) or an overlong CSI sequence.
  enum class Skip : std::uint8_t { kNone, kString, kStringEsc, kCsi } skip = Skip::kNone;
};

// What one call found besides keys: the terminal's answers to the queries the
// terminal backend sends at start.
struct KeyDecoderReplies {
  int kitty_flags = 0;        // CSI ? flags u: the kitty keyboard protocol answered
  int device_attributes = 0;  // CSI ? ... c: the primary device attributes
};

// Decodes `bytes` that arrived at `now_ns` (may be empty: only time passed),
// appending every finished key text to `keys` in order. Held bytes whose
// escape delay has run out by `now_ns` are decided first, as if nothing
// followed them.
void decode_key_bytes(KeyDecoderState& state, const KeyDecoderSetup& setup, std::string_view bytes,
                      std::int64_t now_ns, std::vector<Text>& keys,
                      KeyDecoderReplies* replies = nullptr);

// When the held bytes will be decided if nothing more arrives; nothing when
// no byte is held.
std::optional<std::int64_t> decode_deadline(const KeyDecoderState& state,
                                            const KeyDecoderSetup& setup);

// The key strings of the terminal that curses has set up (tigetstr of kcuu1,
// knp, kf1 and the rest), for the keys the game's keyboard has.
std::vector<KeyString> terminfo_key_strings();
// The same for a named terminal type from the terminfo database (tests);
// empty when the type is unknown.
std::vector<KeyString> terminfo_key_strings_for(const char* term);

}  // namespace platform
