// The terminal's input bytes as tokens, one from the front at a time:
// UTF-8 characters (a broken one dropped whole), the C1 controls raw or as
// UTF-8, Esc and what follows it (the terminal's own key strings first), CSI
// and SS3 sequences, and the starts of strings. What a sequence means is
// key_meaning.cpp's; when held bytes are decided, key_decoder.cpp's.
#include "console/cp437.hpp"
#include "console/keys.hpp"
#include "platform/key_decoder/key_steps.hpp"

namespace platform::key_steps {

namespace {

// The longest CSI sequence kept whole; a longer one is skipped to its end.
constexpr std::size_t kMaxSequence = 64;

// The bytes of a broken UTF-8 character, dropped together: its lead and the
// continuation bytes that fit it so far (at least the first byte). What
// follows starts afresh, a raw C1 control included.
std::size_t broken_length(std::string_view s) {
  std::size_t n = 1;
  while (n < s.size() && decode_utf8(s.substr(0, n + 1)).status == Utf8Char::Status::kIncomplete) {
    ++n;
  }
  return n;
}

// A UTF-8 character (s[0] >= 0x80).
Step parse_utf8(std::string_view s) {
  const Utf8Char c = decode_utf8(s);
  switch (c.status) {
    case Utf8Char::Status::kIncomplete:
      return step_of(Kind::kMore, 0);
    case Utf8Char::Status::kInvalid:
      return drop_step(broken_length(s));
    case Utf8Char::Status::kChar:
      break;
  }
  return maybe_key(c.length, plain_character(c.code_point));
}

// The C1 control at the front: a raw byte 0x80..0x9F, or the same as a UTF-8
// character (U+0080..U+009F), which is never typed text. Its code and length,
// or 0 when the front is no C1 control; `more` when it may yet become one.
struct C1 {
  unsigned char code = 0;
  std::size_t length = 0;
  bool more = false;
};
C1 c1_at(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 >= 0x80 && b0 <= 0x9F) return {b0, 1, false};
  if (b0 != 0xC2) return {};
  if (s.size() < 2) return {0, 0, true};
  const auto b1 = static_cast<unsigned char>(s[1]);
  if (b1 >= 0x80 && b1 <= 0x9F) return {b1, 2, false};
  return {};
}

// The same for the terminal's character set: in an 8-bit set a byte
// 0x80..0x9F that is no character of it is a C1 control, and 0xC2 is a
// character like any other.
C1 c1_of(std::string_view s, const KeyDecoderSetup& setup) {
  if (!setup.eight_bit) return c1_at(s);
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 >= 0x80 && b0 <= 0x9F && setup.eight_bit_codes[b0 - 0x80] == 0) return {b0, 1, false};
  return {};
}

// The C1 controls that begin a sequence or a string (CSI, SS3, DCS, SOS,
// OSC, PM, APC; ST ends one: key_steps.hpp).
constexpr unsigned char kC1Dcs = 0x90, kC1Sos = 0x98, kC1Csi = 0x9B, kC1Osc = 0x9D, kC1Pm = 0x9E,
                        kC1Apc = 0x9F, kC1Ss3 = 0x8F;

// The CSI sequence whose parameters begin at `at` (after ESC [ or the C1 CSI).
Step parse_csi(std::string_view s, std::size_t at) {
  if (s.size() == at) return step_of(Kind::kMore, 0);
  if (s[at] == 'M') {  // an X10 mouse report: three raw bytes follow
    if (s.size() < at + 4) return step_of(Kind::kMore, 0);
    return drop_step(at + 4);
  }
  if (s[at] == '[') {  // the Linux console's F1..F5: ESC [ [ A .. ESC [ [ E
    if (s.size() == at + 1) return step_of(Kind::kMore, 0);
    if (s[at + 1] >= 'A' && s[at + 1] <= 'E') {
      return key_step(at + 2,
                      extended_key(static_cast<std::uint8_t>(scan_code::kF1 + (s[at + 1] - 'A'))),
                      true);
    }
    return drop_step(at + 1);
  }
  for (std::size_t i = at; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x40 && b <= 0x7E) {
      return csi_meaning(s.substr(at, i - at), static_cast<char>(b), i + 1);
    }
    // Cut off: the sequence so far goes, this byte starts afresh.
    if (b < 0x20 || b > 0x7E) return drop_step(i);
    if (i + 1 >= kMaxSequence) return step_of(Kind::kSkipCsi, i + 1);
  }
  return step_of(Kind::kMore, 0);
}

// The SS3 sequence whose final byte follows at `at` (after ESC O or the C1
// SS3); after ESC O a byte that ends no SS3 makes it Alt+O.
Step parse_ss3(std::string_view s, std::size_t at, bool after_esc) {
  std::size_t i = at;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
    if (++i >= at + 10) return drop_step(i);
  }
  if (i >= s.size()) return step_of(Kind::kMore, 0);
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x40 || b > 0x7E) {
    // Not SS3 after all: Alt+O, then this byte afresh.
    if (i == at && after_esc) return maybe_key(at, alt_character('O'));
    return drop_step(i);
  }
  return ss3_meaning(s.substr(at, i - at), static_cast<char>(b), i + 1);
}

// A C1 control: CSI and SS3 sequences as their 7-bit forms, strings skipped
// to their end, any other control dropped.
Step parse_c1(std::string_view s, const C1& c) {
  switch (c.code) {
    case kC1Csi:
      return parse_csi(s, c.length);
    case kC1Ss3:
      return parse_ss3(s, c.length, false);
    case kC1Dcs:
    case kC1Sos:
    case kC1Osc:
    case kC1Pm:
    case kC1Apc:
      return step_of(Kind::kSkipString, c.length);
    default:
      return drop_step(c.length);
  }
}

Step parse_escape(std::string_view s, const KeyDecoderSetup& setup, bool no_more_input,
                  bool nested) {
  if (s.size() == 1) return step_of(Kind::kMore, 0);
  // The terminal's own key strings first, the longest that matches.
  const KeyString* best = nullptr;
  bool longer = false;
  for (const KeyString& k : setup.strings) {
    if (k.bytes.size() < 2 || k.bytes[0] != kEsc) continue;
    if (k.bytes.size() <= s.size()) {
      if (s.substr(0, k.bytes.size()) == k.bytes &&
          (!best || k.bytes.size() > best->bytes.size())) {
        best = &k;
      }
    } else if (std::string_view(k.bytes).substr(0, s.size()) == s) {
      longer = true;
    }
  }
  if (longer && !no_more_input) return step_of(Kind::kMore, 0);
  if (best) return key_step(best->bytes.size(), best->key, true);
  if (longer) return step_of(Kind::kMore, 0);

  const auto b1 = static_cast<unsigned char>(s[1]);
  switch (b1) {
    case '[':
      return parse_csi(s, 2);
    case 'O':
      return parse_ss3(s, 2, true);
    case ']':
    case '_':
      return step_of(Kind::kSkipString, 2);
    case 'P':
      // A DCS reply goes on with a parameter byte; anything else was Alt+P.
      if (s.size() == 2) return step_of(Kind::kMore, 0);
      if (s[2] >= 0x20 && s[2] <= 0x3F) return step_of(Kind::kSkipString, 2);
      return maybe_key(2, alt_character('P'));
    case 'X':
    case '^':
      // SOS and PM strings: their contents follow at once; alone, Esc X was
      // Alt+X (and Esc ^ Alt with the 6 key's sign: nothing).
      if (s.size() == 2) return step_of(Kind::kMore, 0);
      return step_of(Kind::kSkipString, 2);
    case kEsc: {
      if (nested) return step_of(Kind::kDrop, 0);
      // Esc, then a key sequence: Alt with that key (rxvt's Alt+arrows).
      // Esc, then anything else: Alt+Esc, and what follows afresh.
      const Step inner = parse_escape(s.substr(1), setup, no_more_input, true);
      if (inner.kind == Kind::kMore) return inner;
      if (inner.kind == Kind::kKey && inner.sequence) {
        return maybe_key(1 + inner.length, with_alt(inner.key), true);
      }
      return key_step(2, extended_key(scan_code::kEsc));
    }
    default:
      break;
  }
  if (b1 < 0x20 || b1 == 0x7F) return maybe_key(2, alt_character(b1));  // Alt+Enter, Alt+Tab, ...
  if (b1 >= 0x80) {
    // Esc before a C1 control: the control alone.
    const C1 c1 = c1_of(s.substr(1), setup);
    if (c1.more) return step_of(Kind::kMore, 0);
    if (c1.length != 0) return drop_step(1);
    // Esc before a character of an 8-bit set, or a UTF-8 one: Alt with it,
    // which the PC has no code for; before a byte that is no UTF-8 (or a
    // character of the set that the PC has no code for): nothing. Never Esc.
    if (setup.eight_bit) {
      if (setup.eight_bit_codes[b1 - 0x80] == 0) return drop_step(2);
      return key_step(2, key_without_code());
    }
    const Step ch = parse_utf8(s.substr(1));
    if (ch.kind == Kind::kMore) return ch;
    if (ch.kind != Kind::kKey) return drop_step(1 + ch.length);
    return key_step(1 + ch.length, key_without_code());
  }
  return maybe_key(2, alt_character(b1));
}

}  // namespace

Step parse(std::string_view s, const KeyDecoderSetup& setup, bool no_more_input) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 == kEsc) return parse_escape(s, setup, no_more_input, false);
  if (b0 < 0x80) return maybe_key(1, plain_character(b0));
  if (setup.eight_bit) {
    const C1 c1 = c1_of(s, setup);
    if (c1.length != 0) return parse_c1(s, c1);
    const std::uint8_t code = setup.eight_bit_codes[b0 - 0x80];
    return key_step(1, code != 0 ? Text(1, static_cast<char>(code)) : key_without_code());
  }
  const C1 c1 = c1_at(s);
  if (c1.more) return step_of(Kind::kMore, 0);
  if (c1.length != 0) return parse_c1(s, c1);
  return parse_utf8(s);
}

Step cut_off(std::string_view s) {
  if (s[0] != kEsc) return drop_step(s.size());
  if (s.size() == 1) return key_step(1, Text("\x1b"));
  if (s[1] == kEsc) return key_step(2, extended_key(scan_code::kEsc));
  if (s.size() == 2 && s[1] >= 0x20 && s[1] <= 0x7E) {
    return maybe_key(2, alt_character(static_cast<unsigned char>(s[1])));
  }
  return drop_step(s.size());
}

}  // namespace platform::key_steps
