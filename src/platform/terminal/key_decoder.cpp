#include "platform/terminal/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/cp437.hpp"

namespace platform {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
// The longest CSI sequence kept whole; a longer one is skipped to its end.
constexpr std::size_t kMaxSequence = 64;
// Bytes decoded per step: a flood of input is handled in pieces this big.
constexpr std::size_t kChunk = 4096;

// Modifier bits as xterm and the kitty protocol count them (the parameter
// minus one); Caps Lock and Num Lock change nothing here.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kLocks = 64 | 128;

// The kitty protocol's codes for the numeric keypad.
constexpr int kKittyKeypad0 = 57399;
constexpr int kKittyKeypadLast = 57427;
constexpr int kKittyPrivateFirst = 57344;
constexpr int kKittyPrivateLast = 63743;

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
  // The column of a cursor position report.
  int column = 0;
};

Step key_step(std::size_t n, Text key, bool sequence = false) {
  return Step{Kind::kKey, n, std::move(key), sequence, 0};
}
Step drop_step(std::size_t n) {
  return Step{Kind::kDrop, n, {}, false, 0};
}
Step step_of(Kind kind, std::size_t n) {
  return Step{kind, n, {}, false, 0};
}
Step maybe_key(std::size_t n, std::optional<Text> key, bool sequence = false) {
  if (!key) return drop_step(n);
  return key_step(n, std::move(*key), sequence);
}

// ---- Keys from their parts ---------------------------------------------------

// The PC's modifiers of an xterm or kitty modifier number; nothing for Super,
// Hyper or Meta, which the PC has not.
std::optional<KeyMods> pc_mods(int mods) {
  mods &= ~kLocks;
  if ((mods & ~(kShift | kAlt | kCtrl)) != 0) return std::nullopt;
  return KeyMods{(mods & kShift) != 0, (mods & kCtrl) != 0, (mods & kAlt) != 0};
}

// A typed character without modifiers: ASCII as itself (Enter 13, Backspace
// 8), anything else by its code page 437 glyph.
std::optional<Text> plain_character(char32_t c) {
  if (c == '\r' || c == '\n') return Text("\r");
  if (c == 0x7F || c == 8) return Text("\b");
  // Ctrl+Space: a lone 0 would read as the start of a two-byte key text.
  if (c == 0) return std::nullopt;
  if (c < 0x80) return Text(1, static_cast<char>(c));
  const std::optional<std::uint8_t> code = cp437_from_unicode(c);
  if (!code) return std::nullopt;
  return Text(1, static_cast<char>(*code));
}

// Alt with a typed character (Esc and the character): the PC's code for Alt
// with its key, or nothing for a character of no key of the US keyboard.
std::optional<Text> alt_character(char32_t c) {
  if (c >= 0x80) return std::nullopt;
  if (c == '\n') c = '\r';
  if (c == 0x7F) c = '\b';
  return pc_character_key(static_cast<char>(c), KeyMods{false, false, true});
}

// A character key with modifiers, as the kitty protocol reports it: the
// character itself with Shift alone, the PC's codes with Ctrl or Alt.
std::optional<Text> character_key(char32_t c, int mods) {
  const std::optional<KeyMods> m = pc_mods(mods);
  if (!m) return std::nullopt;
  if (!m->ctrl && !m->alt) {
    if (m->shift && c >= 'a' && c <= 'z') c -= 0x20;
    return plain_character(c);
  }
  if (c >= 0x80) return std::nullopt;
  return pc_character_key(static_cast<char>(c), *m);
}

// A key without a character, with modifiers: the PC's code for the
// combination.
std::optional<Text> function_key(std::uint8_t scan, int mods) {
  const std::optional<KeyMods> m = pc_mods(mods);
  if (!m) return std::nullopt;
  return pc_function_key(scan, *m);
}

// The key an Esc in front of a key sequence makes of it (rxvt's Alt+arrows):
// the key with Alt.
std::optional<Text> with_alt(const Text& key) {
  if (key.size() != 2 || key[0] != '\0') return std::nullopt;
  return pc_function_key(static_cast<std::uint8_t>(key[1]), KeyMods{false, false, true});
}

// A kitty protocol key: its code (a Unicode code point, or one of the
// protocol's own numbers), modifiers and event type (3 is a release).
std::optional<Text> kitty_key(int code, int mods, int event) {
  using namespace scan_code;
  if (event == 3) return std::nullopt;
  const std::optional<KeyMods> m = pc_mods(mods);
  if (!m) return std::nullopt;
  switch (code) {
    case 27:
      return pc_character_key('\x1b', *m);
    case 13:
      return pc_character_key('\r', *m);
    case 127:
    case 8:
      return pc_character_key('\b', *m);
    case 9:
      return pc_character_key('\t', *m);
    default:
      break;
  }
  if (code >= kKittyKeypad0 && code <= kKittyKeypadLast) {
    static constexpr const char* kKeypadText = "0123456789./*-+\r=,";
    const int k = code - kKittyKeypad0;
    static constexpr std::array<std::uint8_t, 11> kDigitScan = {
        kInsert, kEnd, kDown, kPageDown, kLeft, 0, kRight, kHome, kUp, kPageUp, kDelete};
    if (k <= 10) {
      // The digits and the point: typed, or with Ctrl the grey keys with
      // Ctrl; Alt with them is the PC's way of typing a code by its number.
      if (m->alt) return std::nullopt;
      if (m->ctrl) {
        const std::uint8_t scan = kDigitScan[static_cast<std::size_t>(k)];
        if (scan == 0) return std::nullopt;
        return pc_function_key(scan, *m);
      }
      return Text(1, kKeypadText[k]);
    }
    if (k < 15) return pc_keypad_operator_key(kKeypadText[k], *m);
    if (k == 15) return pc_character_key('\r', *m);
    if (k < 18)
      return m->ctrl || m->alt ? std::nullopt : std::optional<Text>(Text(1, kKeypadText[k]));
    static constexpr std::array<std::uint8_t, 11> kKeypadScan = {
        kLeft, kRight, kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kInsert, kDelete, 0};
    const std::uint8_t scan = kKeypadScan[static_cast<std::size_t>(k - 18)];
    if (scan == 0) return std::nullopt;  // keypad 5 without Num Lock
    return pc_function_key(scan, *m);
  }
  if (code >= kKittyPrivateFirst && code <= kKittyPrivateLast) return std::nullopt;
  if (code < 32 || code > 0x10FFFF) return std::nullopt;
  return character_key(static_cast<char32_t>(code), mods);
}

// ---- CSI and SS3 sequences ---------------------------------------------------

// Up to four ';'-separated parameters, each with up to three ':' parts;
// -1 where a part is empty.
struct Params {
  std::array<std::array<int, 3>, 4> v{};
  int count = 0;
  int get(int i, int part, int fallback) const {
    if (i >= count || v[static_cast<std::size_t>(i)][static_cast<std::size_t>(part)] < 0) {
      return fallback;
    }
    return v[static_cast<std::size_t>(i)][static_cast<std::size_t>(part)];
  }
};

bool parse_params(std::string_view body, Params& p) {
  for (auto& param : p.v) param.fill(-1);
  if (body.empty()) return true;
  int i = 0;
  int part = 0;
  p.count = 1;
  for (char ch : body) {
    if (ch == ';') {
      if (++i >= 4) return false;
      part = 0;
      p.count = i + 1;
    } else if (ch == ':') {
      if (++part >= 3) return false;
    } else if (ch >= '0' && ch <= '9') {
      int& n = p.v[static_cast<std::size_t>(i)][static_cast<std::size_t>(part)];
      n = std::min((n < 0 ? 0 : n) * 10 + (ch - '0'), 10'000'000);
    } else {
      return false;
    }
  }
  return true;
}

int modifiers_of(const Params& p, int i) {
  return std::max(p.get(i, 0, 1), 1) - 1;
}

// The key of a CSI sequence ESC [ body final, or what else it is.
Step interpret_csi(std::string_view body, char final, std::size_t length) {
  using namespace scan_code;
  char marker = 0;
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') {
    marker = body[0];
    body.remove_prefix(1);
  }
  const bool intermediates =
      std::any_of(body.begin(), body.end(), [](char c) { return c >= 0x20 && c <= 0x2F; });
  if (marker == '?' && !intermediates && final == 'u') return step_of(Kind::kKittyReply, length);
  if (marker == '?' && !intermediates && final == 'c') return step_of(Kind::kAttributes, length);
  Params p;
  if (marker != 0 || intermediates || !parse_params(body, p)) return drop_step(length);
  // A cursor position report (no key has this form).
  if (final == 'R' && p.count == 2 && p.get(0, 0, -1) > 0 && p.get(1, 0, -1) > 0) {
    Step report = step_of(Kind::kCursorReport, length);
    report.column = p.get(1, 0, -1);
    return report;
  }
  const int mods = modifiers_of(p, 1);
  if (p.get(1, 1, 1) == 3) return drop_step(length);  // a key release
  std::uint8_t scan = 0;
  switch (final) {
    case 'A':
      scan = kUp;
      break;
    case 'B':
      scan = kDown;
      break;
    case 'C':
      scan = kRight;
      break;
    case 'D':
      scan = kLeft;
      break;
    case 'H':
      scan = kHome;
      break;
    case 'F':
      scan = kEnd;
      break;
    case 'P':
      scan = kF1;
      break;
    case 'Q':
      scan = kF1 + 1;
      break;
    case 'S':
      scan = kF1 + 3;
      break;
    case 'Z':
      if (p.count <= 1 && p.get(0, 0, 1) == 1)
        return key_step(length, extended_key(kShiftTab), true);
      return drop_step(length);
    case 'u':
      return maybe_key(length, kitty_key(p.get(0, 0, -1), mods, p.get(1, 1, 1)), true);
    case '~': {
      const int n = p.get(0, 0, -1);
      if (n == 27) {  // xterm's modifyOtherKeys: CSI 27 ; modifiers ; code ~
        return maybe_key(length, kitty_key(p.get(2, 0, -1), mods, 1), true);
      }
      static constexpr std::array<std::uint8_t, 22> kTilde = {
          0,    kHome,   kInsert, kDelete, kEnd,    kPageUp, kPageDown, kHome,
          kEnd, 0,       0,       kF1,     kF1 + 1, kF1 + 2, kF1 + 3,   kF1 + 4,
          0,    kF1 + 5, kF1 + 6, kF1 + 7, kF1 + 8, kF1 + 9};
      if (n < 0 || n >= static_cast<int>(kTilde.size()) ||
          kTilde[static_cast<std::size_t>(n)] == 0) {
        return drop_step(length);  // paste markers (200, 201), F11 and up, unknown
      }
      return maybe_key(length, function_key(kTilde[static_cast<std::size_t>(n)], mods), true);
    }
    default:
      // Focus reports (I, O), SGR and urxvt mouse reports (M, m) and
      // everything else that is no key.
      return drop_step(length);
  }
  // The letter forms: no parameter, or 1 ; modifiers.
  if (p.count > 2 || p.get(0, 0, 1) != 1) return drop_step(length);
  return maybe_key(length, function_key(scan, mods), true);
}

// ESC O final, or with the old modified forms ESC O 5 P, ESC O 1 ; 5 P.
std::optional<Text> interpret_ss3(char final, int mods) {
  using namespace scan_code;
  switch (final) {
    case 'A':
      return function_key(kUp, mods);
    case 'B':
      return function_key(kDown, mods);
    case 'C':
      return function_key(kRight, mods);
    case 'D':
      return function_key(kLeft, mods);
    case 'H':
      return function_key(kHome, mods);
    case 'F':
      return function_key(kEnd, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(static_cast<std::uint8_t>(kF1 + (final - 'P')), mods);
    default:
      break;
  }
  if (mods != 0) return std::nullopt;
  // The numeric keypad in application mode.
  if (final == 'M') return Text("\r");
  if (final >= 'j' && final <= 'y') {
    static constexpr const char* kKeypad = "*+,-./0123456789";
    return Text(1, kKeypad[final - 'j']);
  }
  if (final == 'X') return Text("=");
  return std::nullopt;
}

// ---- One item from the front of the bytes -------------------------------------

// A UTF-8 character (s[0] >= 0x80).
Step parse_utf8(std::string_view s) {
  const Utf8Char c = decode_utf8(s);
  switch (c.status) {
    case Utf8Char::Status::kIncomplete:
      return step_of(Kind::kMore, 0);
    case Utf8Char::Status::kInvalid:
      return drop_step(1);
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

// The C1 controls that begin a string (DCS, SOS, OSC, PM, APC) and the one
// that ends it (ST).
constexpr unsigned char kC1Dcs = 0x90, kC1Sos = 0x98, kC1Csi = 0x9B, kC1St = 0x9C, kC1Osc = 0x9D,
                        kC1Pm = 0x9E, kC1Apc = 0x9F, kC1Ss3 = 0x8F;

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
      return interpret_csi(s.substr(at, i - at), static_cast<char>(b), i + 1);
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
  Params p;
  int mods = 0;
  if (i > at && parse_params(s.substr(at, i - at), p)) mods = modifiers_of(p, p.count - 1);
  return maybe_key(i + 1, interpret_ss3(static_cast<char>(b), mods), true);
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
    // Esc before a character of an 8-bit set: Alt with it, no PC code.
    if (setup.eight_bit) return drop_step(2);
    // Esc before a character: Alt with it, which the PC has no code for;
    // before a byte that is no UTF-8: nothing. Never Esc.
    const Step ch = parse_utf8(s.substr(1));
    if (ch.kind == Kind::kMore) return ch;
    return drop_step(1 + ch.length);
  }
  return maybe_key(2, alt_character(b1));
}

// `in_broken`: the byte before began a UTF-8 character that broke off (or
// was the rest of one), so a raw byte 0x80..0x9F here is more of it, not a C1
// control.
Step parse(std::string_view s, const KeyDecoderSetup& setup, bool no_more_input, bool in_broken) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 == kEsc) return parse_escape(s, setup, no_more_input, false);
  if (b0 < 0x80) return maybe_key(1, plain_character(b0));
  if (setup.eight_bit) {
    const C1 c1 = c1_of(s, setup);
    if (c1.length != 0) return parse_c1(s, c1);
    const std::uint8_t code = setup.eight_bit_codes[b0 - 0x80];
    return code != 0 ? key_step(1, Text(1, static_cast<char>(code))) : drop_step(1);
  }
  if (in_broken && b0 <= 0x9F) return drop_step(1);
  const C1 c1 = c1_at(s);
  if (c1.more) return step_of(Kind::kMore, 0);
  if (c1.length != 0) return parse_c1(s, c1);
  return parse_utf8(s);
}

// What held bytes that will get no continuation are: a lone Esc is Esc, Esc
// Esc is Alt+Esc, Esc and one character is Alt with it, an unfinished UTF-8
// character loses its first byte, and any other unfinished sequence is
// dropped whole.
Step cut_off(std::string_view s, const KeyDecoderSetup& setup) {
  if (s[0] != kEsc) {
    const C1 c1 = c1_of(s, setup);
    return drop_step(c1.length != 0 ? s.size() : 1);
  }
  if (s.size() == 1) return key_step(1, Text("\x1b"));
  if (s[1] == kEsc) return key_step(2, extended_key(scan_code::kEsc));
  if (s.size() == 2 && s[1] >= 0x20 && s[1] <= 0x7E) {
    return maybe_key(2, alt_character(static_cast<unsigned char>(s[1])));
  }
  return drop_step(s.size());
}

using Skip = KeyDecoderState::Skip;

// The longest a string or sequence already under way is waited for, at the
// least: however short the escape delay, a sequence the terminal sent in
// pieces is put together again.
constexpr std::int64_t kSequenceWaitNs = 25'000'000;
// The most bytes typed into an unfinished string that are kept to be typed
// when it is given up (the keyboard buffer holds 15 keys).
constexpr std::size_t kMaxTypedInString = 64;

std::int64_t sequence_wait(const KeyDecoderSetup& setup) {
  return std::max(setup.escape_delay_ns, kSequenceWaitNs);
}

void apply(const Step& st, KeyDecoderState& state, std::vector<Text>& keys,
           KeyDecoderReplies* replies, std::int64_t began_ns) {
  switch (st.kind) {
    case Kind::kKey:
      keys.push_back(st.key);
      break;
    case Kind::kSkipString:
      state.skip = Skip::kString;
      state.skip_since_ns = began_ns;
      state.typed_in_skip.clear();
      state.string_after_text = true;
      break;
    case Kind::kSkipCsi:
      state.skip = Skip::kCsi;
      state.skip_since_ns = began_ns;
      state.typed_in_skip.clear();
      break;
    case Kind::kKittyReply:
      if (replies) ++replies->kitty_flags;
      break;
    case Kind::kAttributes:
      if (replies) ++replies->device_attributes;
      break;
    case Kind::kCursorReport:
      if (replies) replies->cursor_column = st.column;
      break;
    case Kind::kDrop:
    case Kind::kMore:
      break;
  }
}

// Keeps a byte typed into a string after it began (to be typed if the string
// is given up).
void keep_typed(KeyDecoderState& state, std::string_view bytes, bool later) {
  if (!later) return;
  const std::size_t room =
      kMaxTypedInString - std::min(kMaxTypedInString, state.typed_in_skip.size());
  state.typed_in_skip.append(bytes.substr(0, room));
}

// Skips bytes of a report being skipped; returns what is left after its end
// (nothing when it goes on past these bytes). `later`: these bytes came after
// the report began.
std::string_view skip_report(KeyDecoderState& state, std::string_view w, bool later) {
  switch (state.skip) {
    case Skip::kString: {
      // The string ends with BEL, ESC \ or ST (the C1 byte after text, or as
      // UTF-8); an Esc that starts anything else ends it too and starts that.
      for (std::size_t i = 0; i < w.size(); ++i) {
        const auto b = static_cast<unsigned char>(w[i]);
        const bool st = b == kC1St && state.string_after_text;
        const bool st_utf8 =
            b == 0xC2 && i + 1 < w.size() && static_cast<unsigned char>(w[i + 1]) == kC1St;
        if (b == static_cast<unsigned char>(kBel) || st || st_utf8) {
          keep_typed(state, w.substr(0, i), later);
          state.skip = Skip::kNone;
          state.typed_in_skip.clear();
          return w.substr(i + (st_utf8 ? 2 : 1));
        }
        if (b == static_cast<unsigned char>(kEsc)) {
          keep_typed(state, w.substr(0, i), later);
          if (i + 1 == w.size()) {
            // An Esc at the end: the string terminator, or a new sequence.
            state.skip = Skip::kStringEsc;
            state.held.assign(1, kEsc);
            return {};
          }
          state.skip = Skip::kNone;
          state.typed_in_skip.clear();
          return w[i + 1] == '\\' ? w.substr(i + 2) : w.substr(i);
        }
        state.string_after_text = b < 0x80;
      }
      if (!w.empty() && static_cast<unsigned char>(w.back()) == 0xC2) {
        // Perhaps the first half of a UTF-8 ST: look again with what follows.
        keep_typed(state, w.substr(0, w.size() - 1), later);
        state.held.assign(1, static_cast<char>(0xC2));
        return {};
      }
      keep_typed(state, w, later);
      return {};
    }
    case Skip::kStringEsc:
      // w starts with the held Esc.
      if (w.size() == 1) {
        state.held.assign(1, kEsc);
        return {};
      }
      state.skip = Skip::kNone;
      state.typed_in_skip.clear();
      return w[1] == '\\' ? w.substr(2) : w;
    case Skip::kCsi: {
      std::size_t p = 0;
      while (p < w.size() && w[p] >= 0x20 && w[p] <= 0x3F) ++p;
      if (p == w.size()) return {};
      if (w[p] >= 0x40 && w[p] <= 0x7E) ++p;
      state.skip = Skip::kNone;
      return w.substr(p);
    }
    case Skip::kNone:
      break;
  }
  return w;
}

// Whether the byte after this step is inside a broken UTF-8 character: the
// step dropped a lead byte alone, or a continuation byte of one.
bool breaks_character(const Step& st, std::string_view w, bool in_broken) {
  if (st.kind != Kind::kDrop || st.length != 1) return false;
  const auto b = static_cast<unsigned char>(w[0]);
  return (b >= 0xC2 && b <= 0xF4) || (in_broken && b >= 0x80 && b <= 0xBF);
}

// Decodes bytes to their end as if nothing followed them.
void decode_to_end(KeyDecoderState& state, const KeyDecoderSetup& setup, std::string_view w,
                   std::vector<Text>& keys, KeyDecoderReplies* replies) {
  bool in_broken = false;
  while (!w.empty()) {
    Step st = parse(w, setup, true, in_broken);
    if (st.kind == Kind::kMore) st = cut_off(w, setup);
    if (st.kind == Kind::kSkipString || st.kind == Kind::kSkipCsi) return;  // unfinished
    apply(st, state, keys, replies, state.last_byte_ns);
    in_broken = breaks_character(st, w, in_broken);
    w.remove_prefix(st.length);
  }
}

// When what is held or skipped is decided if nothing more comes: a lone Esc
// after the escape delay, a sequence under way (an Esc in a string included)
// at least kSequenceWaitNs after its last byte, a string that many after it
// began.
std::optional<std::int64_t> deadline_of(const KeyDecoderState& state,
                                        const KeyDecoderSetup& setup) {
  switch (state.skip) {
    case Skip::kString:
    case Skip::kCsi:
      return state.skip_since_ns + sequence_wait(setup);
    case Skip::kStringEsc:
      // The Esc may be the first half of the terminator: a sequence under way.
      return state.last_byte_ns + sequence_wait(setup);
    case Skip::kNone:
      break;
  }
  if (state.held.empty()) return std::nullopt;
  if (state.held.size() == 1 && state.held[0] == kEsc) {
    return state.last_byte_ns + setup.escape_delay_ns;
  }
  return state.last_byte_ns + sequence_wait(setup);
}

// Decides what is held or skipped, as if nothing followed it: a string given
// up types what was typed into it; what follows it is decoded afresh.
void flush(KeyDecoderState& state, const KeyDecoderSetup& setup, std::vector<Text>& keys,
           KeyDecoderReplies* replies, std::int64_t now_ns) {
  if (state.skip != Skip::kNone) {
    const bool string = state.skip != Skip::kCsi;
    const bool esc_held = state.skip == Skip::kStringEsc;
    state.skip = Skip::kNone;
    std::string typed;
    typed.swap(state.typed_in_skip);
    if (string) decode_to_end(state, setup, typed, keys, replies);
    if (!esc_held) {
      state.held.clear();
      return;
    }
    // The string is over; the Esc after it is an Esc like any other.
    if (now_ns - state.last_byte_ns < setup.escape_delay_ns) return;
  }
  std::string work;
  work.swap(state.held);
  decode_to_end(state, setup, work, keys, replies);
}

}  // namespace

std::int64_t escape_delay_from(const char* escdelay) {
  constexpr std::int64_t kDefaultMs = 25;
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultMs * 1'000'000;
  char* end = nullptr;
  const long ms = std::strtol(escdelay, &end, 10);
  if (*end != '\0' || ms < 0) return kDefaultMs * 1'000'000;
  return std::min<std::int64_t>(ms, kMaxEscapeDelayMs) * 1'000'000;
}

void decode_key_bytes(KeyDecoderState& state, const KeyDecoderSetup& setup, std::string_view bytes,
                      std::int64_t now_ns, std::vector<Text>& keys, KeyDecoderReplies* replies) {
  // What is held is decided first when its time has run out, unless these
  // bytes came at the same moment as the last (the rest of one read).
  for (int round = 0; round < 2; ++round) {
    const std::optional<std::int64_t> due = deadline_of(state, setup);
    if (!due || now_ns < *due) break;
    if (!bytes.empty() && now_ns == state.last_byte_ns && state.skip == Skip::kNone) break;
    flush(state, setup, keys, replies, now_ns);
  }
  if (bytes.empty()) return;
  state.last_byte_ns = now_ns;
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kChunk);
    std::string work;
    work.swap(state.held);
    const std::size_t held_length = work.size();
    const std::int64_t held_since = state.held_since_ns;
    work.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    std::string_view w = work;
    while (!w.empty()) {
      if (state.skip != Skip::kNone) {
        // Bytes of a string that began before these came were typed into it.
        w = skip_report(state, w, now_ns > state.skip_since_ns);
        continue;
      }
      const Step st = parse(w, setup, false, state.in_broken_character);
      if (st.kind == Kind::kMore) {
        // Held until more comes; since when, if it came before these bytes.
        const bool from_held = work.size() - w.size() < held_length;
        state.held_since_ns = from_held ? held_since : now_ns;
        state.held.assign(w);
        break;
      }
      const bool from_held = work.size() - w.size() < held_length;
      apply(st, state, keys, replies, from_held ? held_since : now_ns);
      state.in_broken_character = breaks_character(st, w, state.in_broken_character);
      w.remove_prefix(st.length);
    }
  }
}

std::optional<std::int64_t> decode_deadline(const KeyDecoderState& state,
                                            const KeyDecoderSetup& setup) {
  return deadline_of(state, setup);
}

}  // namespace platform
