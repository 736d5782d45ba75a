// The terminal's key decoder over any bytes. Two runs per input:
//
// 1. The input as raw bytes, cut into reads at places and times the input
//    chooses, decoded as UTF-8 and as an 8-bit set (Latin-1): the decoder
//    never crashes, every key text that comes out is one the game knows, and
//    what it holds stays small.
// 2. The input as a script of tokens: keys a terminal sends (each with the
//    key text a PC keyboard gives for it, written out here by hand), reports
//    that are no keys (strings and 8-bit controls among them), bytes that
//    are no UTF-8 (Esc with one too), and arbitrary noise followed by a
//    pause, and keys typed into a string that a key typed earlier began
//    (Alt+], Alt+_, Alt+P and a digit), each in a read of its own, and what
//    ends it: a key that starts with Esc, BEL, ST or the pause that gives it
//    up. Every key comes out at once, exactly as the table says and in
//    order, whatever noise, reports and bad bytes stand around it, and every
//    key typed into a string comes out when it ends, whatever ends it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
#include "platform/key_decoder/key_decoder.hpp"

namespace {

using platform::KeyDecoderSetup;
using platform::KeyDecoderState;

constexpr std::int64_t kDelay = 25'000'000;

Text scan(int code) {
  return Text{'\0', static_cast<char>(code)};
}

// The codes the PC's keyboard gives after 0 (console/keys.hpp), and 0 and
// the scan code of a main-block key with Ctrl the PC gives nothing for.
bool is_known_scan_code(unsigned char c) {
  return (c >= 1 && c <= 53 && c != 29 && c != 42) || c == 55 || c == 57 || (c >= 59 && c <= 68) ||
         (c >= 71 && c <= 83 && c != 76) || (c >= 84 && c <= 113) || (c >= 115 && c <= 132) ||
         (c >= 141 && c <= 153 && c != 143) || c == 155 || c == 157 || (c >= 159 && c <= 165);
}

bool is_valid_key_text(const Text& t) {
  if (t.size() == 1) return t[0] != '\0';
  if (t == key_without_code()) return true;
  return t.size() == 2 && t[0] == '\0' && is_known_scan_code(static_cast<unsigned char>(t[1]));
}

[[noreturn]] void fail(const char* what, std::size_t index) {
  std::fprintf(stderr, "key decoder: %s at token %zu\n", what, index);
  std::abort();
}

struct KeyForm {
  const char* bytes;
  Text key;
  bool needs_pause;  // a lone Esc is Esc only once nothing follows it
};

// What a terminal sends for a key, and what the PC's keyboard gives.
const std::vector<KeyForm>& key_forms() {
  static const std::vector<KeyForm> forms = {
      {"a", "a", false},
      {"Z", "Z", false},
      {"7", "7", false},
      {" ", " ", false},
      {"\r", "\r", false},
      {"\n", "\r", false},
      {"\x7f", "\b", false},
      {"\t", "\t", false},
      {"\x03", "\x03", false},
      {"\xc3\xa9", "\x82", false},      // é
      {"\xc3\xbc", "\x81", false},      // ü
      {"\xc2\xa3", "\x9c", false},      // £
      {"\xe2\x96\x91", "\xb0", false},  // ░
      {"\x1b", "\x1b", true},
      {"\x1b[27u", "\x1b", false},
      {"\x1b"
       "a",
       scan(30), false},
      {"\x1bJ", scan(36), false},
      {"\x1b"
       "1",
       scan(120), false},
      {"\x1b"
       "0",
       scan(129), false},
      {"\x1b[A", scan(72), false},
      {"\x1bOA", scan(72), false},
      {"\x1b[B", scan(80), false},
      {"\x1b[D", scan(75), false},
      {"\x1bOC", scan(77), false},
      {"\x1b[5~", scan(73), false},
      {"\x1b[6~", scan(81), false},
      {"\x1b[H", scan(71), false},
      {"\x1b[1~", scan(71), false},
      {"\x1bOF", scan(79), false},
      {"\x1b[4~", scan(79), false},
      {"\x1b[2~", scan(82), false},
      {"\x1b[3~", scan(83), false},
      {"\x1bOP", scan(59), false},
      {"\x1b[11~", scan(59), false},
      {"\x1b[[B", scan(60), false},
      {"\x1b[21~", scan(68), false},
      {"\x1b[1;3P", scan(104), false},
      {"\x1b\x1bOQ", scan(105), false},
      {"\x1b[1;2S", scan(87), false},
      {"\x1b[1;5D", scan(115), false},
      {"\x1b[Z", scan(15), false},
      {"\x1b[97;5u", "\x01", false},
      {"\x1b[106;3u", scan(36), false},
      {"\x1b[13u", "\r", false},
      {"\x1b[57401u", "2", false},
      {"\x1bOq", "1", false},
      {"\x1b\x1b", scan(1), true},  // Alt+Esc
      {"\x1b\x7f", scan(14), false},
      {"\x1b;", scan(39), false},
      {"\x1b\x1b[A", scan(152), false},
      {"\x1b[1;3A", scan(152), false},
      {"\x1b[1;5A", scan(141), false},
      {"\x1b[57;5u", scan(10), false},  // Ctrl+9: a refused key
      {"\x1b[50;5u", scan(3), false},   // Ctrl+2
      {"\x1b[27;3u", scan(1), false},
      {"\xc2\x9b"
       "A",
       scan(72), false},            // 8-bit CSI as UTF-8
      {"\xc2\xa7", "\x15", false},  // §
      // Characters the PC has no code for, and Alt with one: refused keys.
      {"\xc3\xb8", key_without_code(), false},      // ø
      {"\xe2\x82\xac", key_without_code(), false},  // €
      {"\x1b\xc3\xa9", key_without_code(), false},  // Alt+é
  };
  return forms;
}

// Reports and markers that are no keys and end cleanly.
const std::vector<const char*>& reports() {
  static const std::vector<const char*> r = {
      "\x1b[I",
      "\x1b[O",
      "\x1b[M !!",
      "\x1b[<0;12;7M",
      "\x1b[200~",
      "\x1b[201~",
      "\x1b[?62;22c",
      "\x1b[?1u",
      "\x1b]11;rgb:0/0/0\x07",
      "\x1b[3;5R",
      "\x1bP1$r\x1b\\",
      "\x1b[1;3X",
      "\x1b[97;9u",
      "\x1b[23~",
      "\x1b\xfc",
      "\x1b\x80",
      "\x1bX9\x1b\\",
      "\x1b^2\x1b\\",
      "\xc2\x9b?62;9c",
      "\xc2\x98"
      "9\xc2\x9c",
      "\xc2\x90"
      "1$r\xc2\x9c",
      "\xc2\x9d"
      "0;x\x07",
  };
  return r;
}

// Bytes that start no UTF-8 sequence and join nothing that follows.
bool never_utf8(unsigned char b) {
  return (b >= 0x80 && b <= 0xC1) || b >= 0xF5;
}

// The 8-bit controls that begin a sequence or a string (CSI, SS3, DCS, SOS,
// OSC, PM, APC): raw, they swallow what follows as their 7-bit forms do.
bool starts_c1_sequence(unsigned char b) {
  return b == 0x8F || b == 0x90 || b == 0x98 || b == 0x9B || b == 0x9D || b == 0x9E || b == 0x9F;
}

void check_keys(const std::vector<Text>& keys, std::size_t from, std::size_t index) {
  for (std::size_t i = from; i < keys.size(); ++i) {
    if (!is_valid_key_text(keys[i])) fail("a key text the game does not know", index);
  }
}

// A terminal in Latin-1: its bytes 0xA0..0xFF the characters of the same
// code points, 0x80..0x9F the C1 controls.
KeyDecoderSetup latin1_setup() {
  KeyDecoderSetup setup;
  setup.eight_bit = true;
  for (int b = 0xA0; b < 0x100; ++b) {
    setup.eight_bit_codes[static_cast<std::size_t>(b - 0x80)] =
        cp437_from_unicode(static_cast<char32_t>(b)).value_or(0);
  }
  return setup;
}

void raw_run(const std::uint8_t* data, std::size_t size, KeyDecoderSetup setup) {
  setup.escape_delay_ns = kDelay;
  KeyDecoderState state;
  std::vector<Text> keys;
  std::int64_t now = 0;
  std::size_t i = 0;
  while (i < size) {
    // A control byte: the length of the next read and the pause before it.
    const std::uint8_t c = data[i++];
    const std::size_t n = std::min<std::size_t>(size - i, 1 + (c & 15));
    now += (c >> 4) * kDelay / 8;
    const std::string bytes(reinterpret_cast<const char*>(data + i), n);
    i += n;
    decode_key_bytes(state, setup, bytes, now, keys);
    if (state.held.size() > 80) fail("too much held", i);
  }
  decode_key_bytes(state, setup, "", now + kDelay, keys);
  if (!state.held.empty()) fail("bytes held after the delay", size);
  check_keys(keys, 0, size);
}

// Whether a key's bytes can be typed into a string without ending it.
bool types_inside_a_string(const KeyForm& f) {
  const std::string_view b = f.bytes;
  return !f.needs_pause && b.find_first_of("\x1b\x07\x9c") == std::string_view::npos &&
         static_cast<unsigned char>(b[0]) != 0xC2;
}

// A string begun by a key, keys typed into it read by read, and its end
// (the next input bytes choose them all). Every key typed into it comes out,
// in order, then the key that ended it if that was one.
void string_run(KeyDecoderState& state, const KeyDecoderSetup& setup, const std::uint8_t* data,
                std::size_t size, std::size_t& i, std::int64_t& now, std::vector<Text>& keys,
                std::size_t token) {
  static const char* const kStarts[] = {"\x1b]", "\x1b_", "\x1bP1"};
  static const std::vector<const KeyForm*> inside = [] {
    std::vector<const KeyForm*> v;
    for (const KeyForm& f : key_forms()) {
      if (types_inside_a_string(f)) v.push_back(&f);
    }
    return v;
  }();
  static const std::vector<const KeyForm*> enders = [] {
    std::vector<const KeyForm*> v;
    for (const KeyForm& f : key_forms()) {
      if (f.bytes[0] == '\x1b') v.push_back(&f);
    }
    return v;
  }();
  const std::size_t before = keys.size();
  const std::uint8_t how = i < size ? data[i++] : 0;
  decode_key_bytes(state, setup, kStarts[how % 3], now, keys);
  std::vector<Text> want;
  const int count = (how >> 2) % 9;
  for (int k = 0; k < count; ++k) {
    const KeyForm& f = *inside[(i < size ? data[i++] : 0) % inside.size()];
    now += 1000;
    decode_key_bytes(state, setup, f.bytes, now, keys);
    want.push_back(f.key);
  }
  now += 1000;
  const std::uint8_t end = i < size ? data[i++] : 0;
  switch (end % 4) {
    case 0: {
      const KeyForm& f = *enders[(end >> 2) % enders.size()];
      decode_key_bytes(state, setup, f.bytes, now, keys);
      want.push_back(f.key);
      break;
    }
    case 1:
      decode_key_bytes(state, setup, "\x07", now, keys);
      break;
    case 2:
      decode_key_bytes(state, setup, "\x1b\\", now, keys);
      break;
    default:
      break;  // given up after the pause
  }
  now += kDelay;
  decode_key_bytes(state, setup, "", now, keys);
  if (!state.held.empty() || state.skip != KeyDecoderState::Skip::kNone) {
    fail("a string still open after the pause", token);
  }
  if (keys.size() - before != want.size()) {
    fail(keys.size() - before < want.size() ? "a key typed into a string lost"
                                            : "a key made up in a string",
         token);
  }
  for (std::size_t k = 0; k < want.size(); ++k) {
    if (keys[before + k] != want[k]) fail("a key typed into a string changed", token);
  }
}

void token_run(const std::uint8_t* data, std::size_t size) {
  KeyDecoderSetup setup;
  setup.escape_delay_ns = kDelay;
  KeyDecoderState state;
  std::vector<Text> keys;
  std::int64_t now = 0;
  std::size_t i = 0;
  std::size_t token = 0;
  bool key_must_follow = false;
  while (i < size) {
    const std::uint8_t sel = data[i++];
    const std::size_t before = keys.size();
    now += 1000;
    const int kind = key_must_follow ? 0 : sel % 6;
    if (kind <= 1) {
      const KeyForm& f = key_forms()[(sel >> 3) % key_forms().size()];
      decode_key_bytes(state, setup, f.bytes, now, keys);
      if (f.needs_pause) {
        now += kDelay;
        decode_key_bytes(state, setup, "", now, keys);
      }
      if (keys.size() != before + 1)
        fail(keys.size() == before ? "a key lost" : "a key made up", token);
      if (keys.back() != f.key) fail("a key text other than the keyboard's", token);
      if (!state.held.empty()) fail("a finished key still held", token);
      key_must_follow = false;
    } else if (kind == 2) {
      decode_key_bytes(state, setup, reports()[(sel >> 3) % reports().size()], now, keys);
      if (keys.size() != before) fail("a report gave a key", token);
    } else if (kind == 3) {
      // A byte that is no UTF-8; a lone lead byte only right before a key.
      unsigned char b = static_cast<unsigned char>(0x80 | (sel >> 1));
      if (starts_c1_sequence(b)) b = 0xFF;
      if (!never_utf8(b) && b >= 0xC2 && b <= 0xF4) key_must_follow = true;
      decode_key_bytes(state, setup, std::string(1, static_cast<char>(b)), now, keys);
      if (keys.size() != before) fail("a bad byte gave a key", token);
    } else if (kind == 5) {
      string_run(state, setup, data, size, i, now, keys, token);
    } else {
      // Noise: any bytes, then a pause longer than the escape delay.
      const std::size_t n = std::min<std::size_t>(size - i, sel >> 3);
      decode_key_bytes(state, setup, std::string(reinterpret_cast<const char*>(data + i), n), now,
                       keys);
      i += n;
      now += kDelay;
      decode_key_bytes(state, setup, "", now, keys);
      if (!state.held.empty() || state.skip != KeyDecoderState::Skip::kNone) {
        fail("noise still held after the pause", token);
      }
      check_keys(keys, before, token);
    }
    ++token;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  raw_run(data, size, KeyDecoderSetup{});
  static const KeyDecoderSetup latin1 = latin1_setup();
  raw_run(data, size, latin1);
  token_run(data, size);
  return 0;
}
