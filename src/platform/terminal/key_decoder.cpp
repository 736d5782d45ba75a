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
  kKey,         // a key text
  kDrop,        // consumed, no key
  kMore,        // not complete yet: wait for more bytes
  kSkipString,  // an OSC, DCS or APC string starts: skipped to its end
  kSkipCsi,     // an overlong CSI sequence: skipped to its end
  kKittyReply,  // the kitty protocol's answer to CSI ? u
  kAttributes,  // the primary device attributes
};

struct Step {
  Kind kind = Kind::kDrop;
  std::size_t length = 0;
  Text key;
  // A key from an escape sequence (a function key), not a typed character.
  bool sequence = false;
};

Step key_step(std::size_t n, Text key, bool sequence = false) {
  return Step{Kind::kKey, n, std::move(key), sequence};
}
Step drop_step(std::size_t n) {
  return Step{Kind::kDrop, n, {}, false};
}
Step step_of(Kind kind, std::size_t n) {
  return Step{kind, n, {}, false};
}
Step maybe_key(std::size_t n, std::optional<Text> key, bool sequence = false) {
  if (!key) return drop_step(n);
  return key_step(n, std::move(*key), sequence);
}

bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ---- Keys from their parts ---------------------------------------------------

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

// Alt with a character: letters and digits have PC codes, the rest none.
std::optional<Text> alt_character(char32_t c) {
  if (is_ascii_letter(c)) {
    return extended_key(scan_code::of_letter(static_cast<char>(c & ~0x20)));
  }
  if (c >= '1' && c <= '9')
    return extended_key(static_cast<std::uint8_t>(scan_code::kAlt1 + (c - '1')));
  if (c == '0') return extended_key(scan_code::kAlt0);
  return std::nullopt;
}

std::optional<Text> character_key(char32_t c, int mods) {
  switch (mods & ~kLocks) {
    case 0:
      return plain_character(c);
    case kShift:
      if (c >= 'a' && c <= 'z') c -= 0x20;
      return plain_character(c);
    case kCtrl:
    case kCtrl | kShift:
      if (!is_ascii_letter(c)) return std::nullopt;
      return Text(1, static_cast<char>((c | 0x20) - 'a' + 1));
    case kAlt:
    case kAlt | kShift:
      return alt_character(c);
    default:
      return std::nullopt;
  }
}

bool is_function_key(std::uint8_t scan) {
  return scan >= scan_code::kF1 && scan <= scan_code::kF10;
}

// A key without a character, with modifiers: the PC's code for the
// combination where it has one (Shift, Ctrl or Alt with F1..F10, Ctrl with
// the cursor keys, Shift with the grey keys gives the key itself).
std::optional<Text> function_key(std::uint8_t scan, int mods) {
  using namespace scan_code;
  const int f = scan - kF1;
  switch (mods & ~kLocks) {
    case 0:
      return extended_key(scan);
    case kShift:
      return extended_key(is_function_key(scan) ? static_cast<std::uint8_t>(kShiftF1 + f) : scan);
    case kAlt:
      if (is_function_key(scan)) return extended_key(static_cast<std::uint8_t>(kAltF1 + f));
      return std::nullopt;
    case kCtrl:
      if (is_function_key(scan)) return extended_key(static_cast<std::uint8_t>(kCtrlF1 + f));
      switch (scan) {
        case kLeft:
          return extended_key(kCtrlLeft);
        case kRight:
          return extended_key(kCtrlRight);
        case kEnd:
          return extended_key(kCtrlEnd);
        case kPageDown:
          return extended_key(kCtrlPageDown);
        case kHome:
          return extended_key(kCtrlHome);
        case kPageUp:
          return extended_key(kCtrlPageUp);
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

// A kitty protocol key: its code (a Unicode code point, or one of the
// protocol's own numbers), modifiers and event type (3 is a release).
std::optional<Text> kitty_key(int code, int mods, int event) {
  using namespace scan_code;
  if (event == 3) return std::nullopt;
  mods &= ~kLocks;
  const bool plain = mods == 0 || mods == kShift;
  switch (code) {
    case 27:
      return plain ? std::optional<Text>("\x1b") : std::nullopt;
    case 13:
      return plain ? std::optional<Text>("\r") : std::nullopt;
    case 127:
    case 8:
      return plain ? std::optional<Text>("\b") : std::nullopt;
    case 9:
      if (mods == 0) return Text("\t");
      if (mods == kShift) return extended_key(kShiftTab);
      return std::nullopt;
    default:
      break;
  }
  if (code >= kKittyKeypad0 && code <= kKittyKeypadLast) {
    static constexpr const char* kKeypadText = "0123456789./*-+\r=,";
    const int k = code - kKittyKeypad0;
    if (k < 18) return plain ? std::optional<Text>(Text(1, kKeypadText[k])) : std::nullopt;
    static constexpr std::array<std::uint8_t, 11> kKeypadScan = {
        kLeft, kRight, kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kInsert, kDelete, 0};
    const std::uint8_t scan = kKeypadScan[static_cast<std::size_t>(k - 18)];
    if (scan == 0) return std::nullopt;  // keypad 5 without Num Lock
    return function_key(scan, mods);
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
      // Focus reports (I, O), SGR and urxvt mouse reports (M, m), cursor
      // position reports (R) and everything else that is no key.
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
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 < 0xC2) {
    return drop_step(1);  // a continuation byte, or the lead of an overlong form
  } else if (b0 < 0xE0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 < 0xF0) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 < 0xF5) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return drop_step(1);
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= s.size()) return step_of(Kind::kMore, 0);
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return drop_step(1);
    cp = cp << 6 | (b & 0x3F);
  }
  return maybe_key(len, plain_character(cp));
}

Step parse_csi(std::string_view s) {
  if (s.size() == 2) return step_of(Kind::kMore, 0);
  if (s[2] == 'M') {  // an X10 mouse report: three raw bytes follow
    if (s.size() < 6) return step_of(Kind::kMore, 0);
    return drop_step(6);
  }
  if (s[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A .. ESC [ [ E
    if (s.size() == 3) return step_of(Kind::kMore, 0);
    if (s[3] >= 'A' && s[3] <= 'E') {
      return key_step(4, extended_key(static_cast<std::uint8_t>(scan_code::kF1 + (s[3] - 'A'))),
                      true);
    }
    return drop_step(3);
  }
  for (std::size_t i = 2; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x40 && b <= 0x7E) {
      return interpret_csi(s.substr(2, i - 2), static_cast<char>(b), i + 1);
    }
    // Cut off: the sequence so far goes, this byte starts afresh.
    if (b < 0x20 || b > 0x7E) return drop_step(i);
    if (i + 1 >= kMaxSequence) return step_of(Kind::kSkipCsi, i + 1);
  }
  return step_of(Kind::kMore, 0);
}

Step parse_ss3(std::string_view s) {
  std::size_t i = 2;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
    if (++i >= 12) return drop_step(i);
  }
  if (i >= s.size()) return step_of(Kind::kMore, 0);
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x40 || b > 0x7E) {
    // Not SS3 after all: Alt+O, then this byte afresh.
    if (i == 2) return maybe_key(2, alt_character('O'));
    return drop_step(i);
  }
  Params p;
  int mods = 0;
  if (i > 2 && parse_params(s.substr(2, i - 2), p)) mods = modifiers_of(p, p.count - 1);
  return maybe_key(i + 1, interpret_ss3(static_cast<char>(b), mods), true);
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
      return parse_csi(s);
    case 'O':
      return parse_ss3(s);
    case ']':
    case '_':
      return step_of(Kind::kSkipString, 2);
    case 'P':
      // A DCS reply goes on with a parameter byte; anything else was Alt+P.
      if (s.size() == 2) return step_of(Kind::kMore, 0);
      if (s[2] >= 0x20 && s[2] <= 0x3F) return step_of(Kind::kSkipString, 2);
      return maybe_key(2, alt_character('P'));
    case kEsc: {
      if (nested) return key_step(1, Text("\x1b"));
      // Esc, then a key sequence: Alt with that key (rxvt's Alt+arrows).
      // Esc, then anything else: the first Esc is a key of its own.
      const Step inner = parse_escape(s.substr(1), setup, no_more_input, true);
      if (inner.kind == Kind::kMore) return inner;
      if (inner.kind == Kind::kKey && inner.sequence) {
        const auto scan = static_cast<std::uint8_t>(inner.key.size() == 2 ? inner.key[1] : 0);
        if (inner.key.size() == 2 && inner.key[0] == '\0' && is_function_key(scan)) {
          return key_step(
              1 + inner.length,
              extended_key(static_cast<std::uint8_t>(scan_code::kAltF1 + scan - scan_code::kF1)),
              true);
        }
        return drop_step(1 + inner.length);
      }
      return key_step(1, Text("\x1b"));
    }
    default:
      break;
  }
  if (b1 < 0x20 || b1 == 0x7F) return drop_step(2);  // Alt with Enter, Tab, Backspace, Ctrl+key
  if (b1 >= 0x80) {
    const Step ch = parse_utf8(s.substr(1));
    if (ch.kind == Kind::kMore) return ch;
    if (ch.kind == Kind::kDrop && ch.length == 1) return key_step(1, Text("\x1b"));  // not UTF-8
    return drop_step(1 + ch.length);  // Alt with a character the PC has no code for
  }
  return maybe_key(2, alt_character(b1));
}

Step parse(std::string_view s, const KeyDecoderSetup& setup, bool no_more_input) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 == kEsc) return parse_escape(s, setup, no_more_input, false);
  if (b0 < 0x80) return maybe_key(1, plain_character(b0));
  if (setup.eight_bit) {
    const std::uint8_t code = setup.eight_bit_codes[b0 - 0x80];
    return code != 0 ? key_step(1, Text(1, static_cast<char>(code))) : drop_step(1);
  }
  return parse_utf8(s);
}

// What held bytes that will get no continuation are: a lone Esc is Esc, Esc
// and one character is Alt with it, an unfinished UTF-8 character loses its
// first byte, and any other unfinished sequence is dropped whole.
Step cut_off(std::string_view s) {
  if (s[0] != kEsc) return drop_step(1);
  if (s.size() == 1 || s[1] == kEsc) return key_step(1, Text("\x1b"));
  if (s.size() == 2 && s[1] >= 0x20 && s[1] <= 0x7E) {
    return maybe_key(2, alt_character(static_cast<unsigned char>(s[1])));
  }
  return drop_step(s.size());
}

void apply(const Step& st, KeyDecoderState& state, std::vector<Text>& keys,
           KeyDecoderReplies* replies) {
  switch (st.kind) {
    case Kind::kKey:
      keys.push_back(st.key);
      break;
    case Kind::kSkipString:
      state.skip = KeyDecoderState::Skip::kString;
      break;
    case Kind::kSkipCsi:
      state.skip = KeyDecoderState::Skip::kCsi;
      break;
    case Kind::kKittyReply:
      if (replies) ++replies->kitty_flags;
      break;
    case Kind::kAttributes:
      if (replies) ++replies->device_attributes;
      break;
    case Kind::kDrop:
    case Kind::kMore:
      break;
  }
}

// Skips bytes of a report being skipped; returns what is left after its end
// (nothing when it goes on past these bytes).
std::string_view skip_report(KeyDecoderState& state, std::string_view w) {
  using Skip = KeyDecoderState::Skip;
  switch (state.skip) {
    case Skip::kString: {
      const std::size_t p = w.find_first_of("\x07\x1b");
      if (p == std::string_view::npos) return {};
      if (w[p] == kBel) {
        state.skip = Skip::kNone;
        return w.substr(p + 1);
      }
      if (p + 1 == w.size()) {
        // An Esc at the end: the string terminator, or a new sequence.
        state.skip = Skip::kStringEsc;
        state.held.assign(1, kEsc);
        return {};
      }
      state.skip = Skip::kNone;
      return w[p + 1] == '\\' ? w.substr(p + 2) : w.substr(p);
    }
    case Skip::kStringEsc:
      // w starts with the held Esc.
      if (w.size() == 1) {
        state.held.assign(1, kEsc);
        return {};
      }
      state.skip = Skip::kNone;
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

// Decides the held bytes as if nothing followed them.
void flush(KeyDecoderState& state, const KeyDecoderSetup& setup, std::vector<Text>& keys,
           KeyDecoderReplies* replies) {
  const bool in_report = state.skip != KeyDecoderState::Skip::kNone;
  state.skip = KeyDecoderState::Skip::kNone;
  std::string work;
  work.swap(state.held);
  if (in_report) return;  // an unfinished report: gone
  std::string_view w = work;
  while (!w.empty()) {
    Step st = parse(w, setup, true);
    if (st.kind == Kind::kMore) st = cut_off(w);
    if (st.kind == Kind::kSkipString || st.kind == Kind::kSkipCsi) return;  // unfinished
    apply(st, state, keys, replies);
    w.remove_prefix(st.length);
  }
}

}  // namespace

std::int64_t escape_delay_from(const char* escdelay) {
  constexpr std::int64_t kDefaultMs = 25;
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultMs * 1'000'000;
  char* end = nullptr;
  const long ms = std::strtol(escdelay, &end, 10);
  if (*end != '\0' || ms < 0) return kDefaultMs * 1'000'000;
  return std::min<std::int64_t>(ms, 60'000) * 1'000'000;
}

void decode_key_bytes(KeyDecoderState& state, const KeyDecoderSetup& setup, std::string_view bytes,
                      std::int64_t now_ns, std::vector<Text>& keys, KeyDecoderReplies* replies) {
  const bool waiting = !state.held.empty() || state.skip != KeyDecoderState::Skip::kNone;
  if (waiting && now_ns - state.last_byte_ns >= setup.escape_delay_ns) {
    flush(state, setup, keys, replies);
  }
  if (bytes.empty()) return;
  state.last_byte_ns = now_ns;
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kChunk);
    std::string work;
    work.swap(state.held);
    work.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    std::string_view w = work;
    while (!w.empty()) {
      if (state.skip != KeyDecoderState::Skip::kNone) {
        w = skip_report(state, w);
        continue;
      }
      const Step st = parse(w, setup, false);
      if (st.kind == Kind::kMore) {
        state.held.assign(w);
        break;
      }
      apply(st, state, keys, replies);
      w.remove_prefix(st.length);
    }
  }
}

std::optional<std::int64_t> decode_deadline(const KeyDecoderState& state,
                                            const KeyDecoderSetup& setup) {
  if (state.held.empty() && state.skip == KeyDecoderState::Skip::kNone) return std::nullopt;
  return state.last_byte_ns + setup.escape_delay_ns;
}

}  // namespace platform
