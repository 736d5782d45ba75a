// The terminal's key decoder over any sequence of what curses can hand it
// (wget_wch's status and value). Every key text that comes out is one the
// game knows (one non-zero byte, or 0 and a scan code of the PC keyboard),
// they come out in the order the keys went in, and every key that has a text
// gives exactly one: the same count and the same texts as a plain table of
// the keyboard says.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "console/cp437.hpp"
#include "platform/terminal/keys.hpp"

namespace {

Text scan(int code) {
  return Text{'\0', static_cast<char>(code)};
}

// What a PC keyboard gives for a curses function key, written out key by key.
std::optional<Text> expected_function_key(std::uint32_t k) {
  struct Entry {
    int key;
    Text text;
  };
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t = {
        {KEY_PPAGE, scan(73)},       {KEY_A3, scan(73)},    {KEY_NPAGE, scan(81)},
        {KEY_C3, scan(81)},          {KEY_HOME, scan(71)},  {KEY_A1, scan(71)},
        {KEY_END, scan(79)},         {KEY_C1, scan(79)},    {KEY_UP, scan(72)},
        {KEY_LEFT, scan(75)},        {KEY_RIGHT, scan(77)}, {KEY_DOWN, scan(80)},
        {KEY_IC, scan(82)},          {KEY_DC, scan(83)},    {KEY_ENTER, Text("\r")},
        {KEY_BACKSPACE, Text("\b")},
    };
    for (int f = 1; f <= 10; ++f) t.push_back({KEY_F(f), scan(58 + f)});
    return t;
  }();
  for (const Entry& e : table) {
    if (static_cast<std::uint32_t>(e.key) == k) return e.text;
  }
  return std::nullopt;
}

// What a typed character gives: ASCII as itself (Enter as 13, Backspace as
// 8, Ctrl+Space has no text), anything else by a linear search of the code
// page 437 glyphs 128..255.
std::optional<Text> expected_character(std::uint32_t c) {
  if (c == '\r' || c == '\n') return Text("\r");
  if (c == 127 || c == 8) return Text("\b");
  if (c == 0) return std::nullopt;
  if (c < 128) return Text(1, static_cast<char>(c));
  for (int code = 128; code < 256; ++code) {
    if (kCp437ToUnicode[code] == c) return Text(1, static_cast<char>(code));
  }
  return std::nullopt;
}

std::optional<Text> expected(int status, std::uint32_t value) {
  if (status == KEY_CODE_YES) return expected_function_key(value);
  if (status == OK) return expected_character(value);
  return std::nullopt;
}

bool is_known_scan_code(unsigned char code) {
  return (code >= 59 && code <= 68) || code == 71 || code == 72 || code == 73 || code == 75 ||
         code == 77 || code == 79 || code == 80 || code == 81 || code == 82 || code == 83;
}

bool is_valid_key_text(const Text& t) {
  if (t.size() == 1) return t[0] != '\0';
  return t.size() == 2 && t[0] == '\0' && is_known_scan_code(static_cast<unsigned char>(t[1]));
}

[[noreturn]] void fail(const char* what, std::size_t index) {
  std::fprintf(stderr, "key decoder: %s at key %zu\n", what, index);
  std::abort();
}

struct Read {
  int status;
  std::uint32_t value;
};

// Each read takes a selector byte: its low two bits pick the status (OK,
// KEY_CODE_YES, ERR, or an unexpected status value), the next bit whether
// the value is one byte (the common keys) or four (any code point or code).
std::vector<Read> reads_of(const std::uint8_t* data, std::size_t size) {
  std::vector<Read> reads;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t sel = data[i++];
    const int status = (sel & 3) == 0   ? OK
                       : (sel & 3) == 1 ? KEY_CODE_YES
                       : (sel & 3) == 2 ? ERR
                                        : sel;
    std::uint32_t value = 0;
    const std::size_t width = (sel & 4) ? 4 : (sel & 8) ? 2 : 1;
    for (std::size_t b = 0; b < width && i < size; ++b) value = value << 8 | data[i++];
    // Function key codes live at 0401 and up: a one-byte value reaches them
    // through the offset.
    if (status == KEY_CODE_YES && width == 1) value += KEY_MIN;
    reads.push_back({status, value});
  }
  return reads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Read> reads = reads_of(data, size);

  std::vector<Text> out;
  std::vector<Text> want;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const std::optional<Text> got = platform::decode_curses_key(reads[i].status, reads[i].value);
    if (got) {
      if (!is_valid_key_text(*got)) fail("a key text the game does not know", i);
      out.push_back(*got);
    }
    if (std::optional<Text> w = expected(reads[i].status, reads[i].value)) want.push_back(*w);
  }
  if (out.size() < want.size()) fail("a key lost", out.size());
  if (out.size() > want.size()) fail("a key made up", want.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != want[i]) fail("a key text other than the keyboard's, or out of order", i);
  }
  return 0;
}
