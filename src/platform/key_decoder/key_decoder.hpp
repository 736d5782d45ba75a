// The terminal's input bytes as the game's key texts: one decoder for
// everything a terminal sends (the layer glim_key_decoder: pure, no curses;
// the terminal backend gives it the terminfo key strings, terminfo_keys.hpp).
// A pure function over explicit state: the bytes that arrived (and when),
// the bytes still held from before, the terminal's own key strings and the
// escape delay decide every key. Its parts: key_steps.hpp.
//
// - UTF-8 text becomes code page 437 characters; a character without a code
//   page 437 glyph is the key without a code (refused with a beep). A broken
//   character (its lead and the bytes that fit it) is dropped whole, a byte
//   that starts no UTF-8 sequence alone; the bytes after it decode as usual.
// - Key strings: the terminal's own (terminfo), then the common xterm, rxvt
//   and Linux console forms, with Shift, Ctrl and Alt as the PC's keyboard
//   gives them (console/keys.hpp), and the kitty keyboard protocol's CSI u
//   forms.
// - Esc followed by a key that is already there is Alt with that key: Alt+A
//   gives 0 and 30, Esc Esc is Alt+Esc (0 and 1), Esc and a key sequence Alt
//   with that key. Esc before a character the PC has no Alt code for, or
//   before a byte that is no UTF-8, gives nothing (never Esc). An Esc that
//   nothing follows within the escape delay is Esc.
// - The terminal's answers to the start's queries (the kitty protocol's
//   flags, the device attributes, the cursor position) are replies, no keys
//   (KeyDecoderReplies). Other reports that are no keys (focus, mouse, OSC,
//   DCS, APC, SOS and PM strings, paste markers, unknown, cut-off or overlong
//   sequences) are consumed whole and dropped; so are the 8-bit C1 forms
//   (CSI 0x9B, SS3, the string starts; raw or as UTF-8). Pasted text counts as
//   typed.
// - Timing: a lone Esc waits the escape delay; a sequence already under way
//   waits at least 25 ms for its next byte whatever the delay (ESCDELAY=0
//   included), and bytes of one read always continue each other. A string
//   that has not ended 25 ms or the escape delay, whichever is longer, after
//   it began is given up. However a string ends (given up, its terminator,
//   an Esc that starts a key), the keys typed into it after it began (up to
//   64 bytes) are typed then, before what follows.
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

// The longest escape delay: a larger ESCDELAY counts as one minute.
inline constexpr std::int64_t kMaxEscapeDelayMs = 60'000;

// The escape delay in force: ESCDELAY (milliseconds, 0 to 60000) when the
// user set it to a number, else 25 ms; more than 60000 counts as 60000.
// `escdelay` is the variable's value or null.
std::int64_t escape_delay_from(const char* escdelay);

// What the decoder carries from one call to the next.
struct KeyDecoderState {
  // The bytes of a key or report not yet complete (at most a few dozen).
  std::string held;
  // When the last byte arrived: the held bytes are decided one escape delay
  // later if nothing follows.
  std::int64_t last_byte_ns = 0;
  // When the first of the held bytes arrived.
  std::int64_t held_since_ns = 0;
  // Inside a long report that is skipped without being kept: a string (OSC,
  // DCS, APC, SOS, PM; `kStringEsc` after an Esc in it) or an overlong CSI
  // sequence.
  enum class Skip : std::uint8_t { kNone, kString, kStringEsc, kCsi } skip = Skip::kNone;
  // When the skipped string or sequence began.
  std::int64_t skip_since_ns = 0;
  // The bytes that came into the string after it began: typed if it is given
  // up (at most 64).
  std::string typed_in_skip;
  // The string's last byte was ASCII: a C1 ST byte now ends it (after a UTF-8
  // lead it is part of a character).
  bool string_after_text = true;
};

// What one call found besides keys: the terminal's answers to the queries the
// terminal backend sends at start.
struct KeyDecoderReplies {
  int kitty_flags = 0;        // CSI ? flags u: the kitty keyboard protocol answered
  int device_attributes = 0;  // CSI ? ... c: the primary device attributes
  int cursor_column = 0;      // CSI row ; column R: where the cursor stands (0: none)
  int cursor_row = 0;         // (the last such report of the call)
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

}  // namespace platform
