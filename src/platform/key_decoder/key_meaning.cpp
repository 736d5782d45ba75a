// What the terminal's tokens mean: the PC's keys (through the console's one
// table of what Shift, Ctrl and Alt make of a key, console/keys.hpp), the
// kitty protocol's forms, and the replies among the CSI sequences.
#include <algorithm>
#include <array>

#include "console/cp437.hpp"
#include "console/keys.hpp"
#include "platform/key_decoder/key_steps.hpp"

namespace platform::key_steps {

namespace {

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

// ---- Keys from their parts ---------------------------------------------------

// The PC's modifiers of an xterm or kitty modifier number; nothing for Super,
// Hyper or Meta, which the PC has not.
std::optional<KeyMods> pc_mods(int mods) {
  mods &= ~kLocks;
  if ((mods & ~(kShift | kAlt | kCtrl)) != 0) return std::nullopt;
  return KeyMods{(mods & kShift) != 0, (mods & kCtrl) != 0, (mods & kAlt) != 0};
}

}  // namespace

std::optional<Text> plain_character(char32_t c) {
  if (c == '\r' || c == '\n') return Text("\r");
  if (c == 0x7F || c == 8) return Text("\b");
  // Ctrl+Space: a lone 0 would read as the start of a two-byte key text.
  if (c == 0) return std::nullopt;
  if (c < 0x80) return Text(1, static_cast<char>(c));
  const std::optional<std::uint8_t> code = cp437_from_unicode(c);
  if (!code) return key_without_code();
  return Text(1, static_cast<char>(*code));
}

std::optional<Text> alt_character(char32_t c) {
  if (c >= 0x80) return key_without_code();
  if (c == '\n') c = '\r';
  if (c == 0x7F) c = '\b';
  return pc_character_key(static_cast<char>(c), KeyMods{false, false, true});
}

namespace {

// A character key with modifiers, as the kitty protocol reports it: the
// character itself with Shift alone, the PC's codes with Ctrl or Alt.
std::optional<Text> character_key(char32_t c, int mods) {
  const std::optional<KeyMods> m = pc_mods(mods);
  if (!m) return std::nullopt;
  if (!m->ctrl && !m->alt) {
    if (m->shift && c >= 'a' && c <= 'z') c -= 0x20;
    return plain_character(c);
  }
  if (c >= 0x80) return key_without_code();
  return pc_character_key(static_cast<char>(c), *m);
}

// A key without a character, with modifiers: the PC's code for the
// combination.
std::optional<Text> function_key(std::uint8_t scan, int mods) {
  const std::optional<KeyMods> m = pc_mods(mods);
  if (!m) return std::nullopt;
  return pc_function_key(scan, *m);
}

}  // namespace

std::optional<Text> with_alt(const Text& key) {
  if (key.size() != 2 || key[0] != '\0') return std::nullopt;
  return pc_function_key(static_cast<std::uint8_t>(key[1]), KeyMods{false, false, true});
}

namespace {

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
    // The digits and the point: the protocol sends these codes for the keys
    // that type (its Num Lock off forms have codes of their own, below).
    if (k <= 10) return pc_keypad_digit_key(kKeypadText[k], *m, true);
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

}  // namespace

Step csi_meaning(std::string_view body, char final, std::size_t length) {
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
    report.row = p.get(0, 0, -1);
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

namespace {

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

}  // namespace

Step ss3_meaning(std::string_view params, char final, std::size_t length) {
  Params p;
  int mods = 0;
  if (!params.empty() && parse_params(params, p)) mods = modifiers_of(p, p.count - 1);
  return maybe_key(length, interpret_ss3(final, mods), true);
}

}  // namespace platform::key_steps
