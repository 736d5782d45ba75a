// The terminal's input bytes become the game's key texts: one table of byte
// sequences and the keys they give, then the timing of Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.hpp"

namespace {

using platform::decode_key_bytes;
using platform::KeyDecoderReplies;
using platform::KeyDecoderSetup;
using platform::KeyDecoderState;
using Keys = std::vector<Text>;

constexpr std::int64_t kMs = 1'000'000;

Text scan(std::uint8_t code) {
  return extended_key(code);
}

std::string show(const Keys& keys) {
  std::string out;
  for (const Text& k : keys) {
    out += "[";
    for (std::size_t i = 0; i < k.size(); ++i) {
      if (i) out += ',';
      out += std::to_string(static_cast<unsigned char>(k[i]));
    }
    out += "]";
  }
  return out.empty() ? "(none)" : out;
}

// The bytes arrive in one read; then the escape delay passes with nothing more.
Keys decode_all(const std::string& bytes, const KeyDecoderSetup& setup = {},
                KeyDecoderReplies* replies = nullptr) {
  KeyDecoderState state;
  Keys keys;
  decode_key_bytes(state, setup, bytes, 0, keys, replies);
  decode_key_bytes(state, setup, "", setup.escape_delay_ns, keys, replies);
  EXPECT_TRUE(state.held.empty());
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  Keys want;
};

void run_table(const std::vector<Case>& cases, const KeyDecoderSetup& setup = {}) {
  for (const Case& c : cases) {
    EXPECT_EQ(show(decode_all(c.bytes, setup)), show(c.want)) << c.name;
  }
}

const Text kEsc = "\x1b";

TEST(KeyDecoder, CharactersAndInvalidBytes) {
  using namespace std::string_literals;
  run_table({
      {"plain letters", "abcJ", {"a", "b", "c", "J"}},
      {"digits, space, punctuation", "9 -#", {"9", " ", "-", "#"}},
      {"e acute is 130", "\xc3\xa9", {"\x82"}},
      {"the other code page 437 letters",
       "\xc3\xbc\xc3\x87\xc3\xb1\xc3\x9f\xc3\x85",
       {"\x81", "\x80", "\xa4", "\xe1", "\x8f"}},
      {"pound sign and no-break space", "\xc2\xa3\xc2\xa0", {"\x9c", "\xff"}},
      {"box drawing, three bytes", "\xe2\x95\x90", {"\xcd"}},
      {"a character without a glyph goes alone",
       "a\xe2\x82\xac"
       "b",
       {"a", "b"}},
      {"a four-byte character without a glyph", "\xf0\x9f\x98\x80z", {"z"}},
      {"invalid byte in front",
       "\xff"
       "abc",
       {"a", "b", "c"}},
      {"invalid byte between",
       "a\xff"
       "b",
       {"a", "b"}},
      {"invalid byte after", "abc\xff", {"a", "b", "c"}},
      {"Latin-1 e acute in front",
       "\xe9"
       "abc",
       {"a", "b", "c"}},
      {"a lone continuation byte",
       "\x80"
       "9",
       {"9"}},
      {"a lead byte and no continuation",
       "\xc3"
       "ab",
       {"a", "b"}},
      {"a lead byte at the end", "ab\xc3", {"a", "b"}},
      {"two lead bytes, then a character", "\xc3\xc3\xa9", {"\x82"}},
      {"overlong forms",
       "\xc0\xaf\xe0\x80\xaf"
       "x",
       {"x"}},
      {"a surrogate", "\xed\xa0\x80y", {"y"}},
      {"beyond U+10FFFF",
       "\xf4\x90\x80\x80\xf5"
       "z",
       {"z"}},
      {"Enter as CR and as LF", "\r\n", {"\r", "\r"}},
      {"Backspace as DEL and as BS", "\x7f\x08", {"\b", "\b"}},
      {"Tab, Ctrl+A, Ctrl+C, Ctrl+Z", "\t\x01\x03\x1a", {"\t", "\x01", "\x03", "\x1a"}},
      {"Ctrl+Space has no key text", "\0a"s, {"a"}},
  });
}

TEST(KeyDecoder, EscAndAlt) {
  using namespace scan_code;
  run_table({
      {"Esc alone", "\x1b", {kEsc}},
      {"Esc + letter is Alt+letter",
       "\x1b"
       "a",
       {scan(of_letter('A'))}},
      {"Alt with an upper-case letter", "\x1bQ", {scan(16)}},
      {"Alt+A is 0, 30; Alt+M 0, 50",
       "\x1b"
       "a\x1bm",
       {scan(30), scan(50)}},
      {"Esc + digit is Alt+digit",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {scan(120), scan(128), scan(129)}},
      {"Esc + Esc is two Escs", "\x1b\x1b", {kEsc, kEsc}},
      {"Esc + Esc + letter",
       "\x1b\x1b"
       "a",
       {kEsc, scan(30)}},
      {"Alt with punctuation is dropped", "\x1b;\x1b-x", {"x"}},
      {"Alt+Enter, Alt+Tab, Alt+Backspace are dropped", "\x1b\r\x1b\t\x1b\x7fx", {"x"}},
      {"Alt+e acute is dropped", "\x1b\xc3\xa9x", {"x"}},
      {"Esc, then a byte that is no UTF-8",
       "\x1b\xff"
       "a",
       {kEsc, "a"}},
      {"Alt+F1, xterm", "\x1b[1;3P", {scan(kAltF1)}},
      {"Alt+F10, xterm", "\x1b[21;3~", {scan(kAltF1 + 9)}},
      {"Alt+F1, Esc before the key", "\x1b\x1bOP", {scan(kAltF1)}},
      {"Alt+Up has no code", "\x1b[1;3Ax\x1b\x1b[Ay", {"x", "y"}},
      {"Alt+O and Alt+P, typed alone", "\x1bO", {scan(of_letter('O'))}},
      {"Alt+P, then a letter", "\x1bPa", {scan(of_letter('P')), "a"}},
  });
}

TEST(KeyDecoder, FunctionKeysOfEveryForm) {
  using namespace scan_code;
  run_table({
      {"cursor keys, normal and application mode",
       "\x1b[A\x1bOB\x1b[C\x1bOD",
       {scan(kUp), scan(kDown), scan(kRight), scan(kLeft)}},
      {"Page Up, Page Down", "\x1b[5~\x1b[6~", {scan(kPageUp), scan(kPageDown)}},
      {"Home and End, four ways",
       "\x1b[H\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {scan(kHome), scan(kEnd), scan(kHome), scan(kEnd), scan(kHome), scan(kEnd)}},
      {"Insert, Delete", "\x1b[2~\x1b[3~", {scan(kInsert), scan(kDelete)}},
      {"F1..F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {scan(59), scan(60), scan(61), scan(62)}},
      {"F1, F5, F10 as CSI ~", "\x1b[11~\x1b[15~\x1b[21~", {scan(59), scan(63), scan(68)}},
      {"F1..F5 of the Linux console", "\x1b[[A\x1b[[E", {scan(59), scan(63)}},
      {"Shift+Tab", "\x1b[Z", {scan(kShiftTab)}},
      {"Shift+F1, Ctrl+F1", "\x1b[1;2P\x1b[1;5P", {scan(kShiftF1), scan(kCtrlF1)}},
      {"Ctrl with the cursor keys",
       "\x1b[1;5D\x1b[1;5C\x1b[5;5~\x1b[6;5~\x1b[1;5H\x1b[1;5F",
       {scan(kCtrlLeft), scan(kCtrlRight), scan(kCtrlPageUp), scan(kCtrlPageDown), scan(kCtrlHome),
        scan(kCtrlEnd)}},
      {"Shift with a grey key is the key", "\x1b[1;2A\x1b[6;2~", {scan(kUp), scan(kPageDown)}},
      {"Ctrl+Up, F11, F12 have no code", "\x1b[1;5A\x1b[23~\x1b[24~x", {"x"}},
      {"the keypad in application mode", "\x1bOp\x1bOy\x1bOM\x1bOk", {"0", "9", "\r", "+"}},
  });
}

TEST(KeyDecoder, ReportsAreNoKeys) {
  run_table({
      {"focus in and out", "a\x1b[I\x1b[Ob", {"a", "b"}},
      {"X10 mouse report", "a\x1b[M !!b", {"a", "b"}},
      {"X10 mouse report with high bytes",
       "\x1b[M\xff\xc3\xa9"
       "b",
       {"b"}},
      {"SGR mouse press and release", "\x1b[<0;10;5M\x1b[<0;10;5mc", {"c"}},
      {"primary and secondary device attributes", "\x1b[?62;22c\x1b[>41;354;0cd", {"d"}},
      {"cursor position report", "\x1b[12;40Re", {"e"}},
      {"OSC ended by BEL",
       "\x1b]11;rgb:0000/0000/0000\x07"
       "f",
       {"f"}},
      {"OSC ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\g", {"g"}},
      {"DCS reply",
       "\x1b"
       "P1$r0m\x1b\\h",
       {"h"}},
      {"APC reply", "\x1b_Gi=1;OK\x1b\\i", {"i"}},
      {"bracketed paste: the text counts as typed", "\x1b[200~de\x1b[201~", {"d", "e"}},
      {"a cut-off sequence", "\x1b[1;5", {}},
      {"a sequence cut off by a new one",
       "\x1b[12\x1b"
       "a",
       {scan(30)}},
      {"a sequence cut off by Enter", "\x1b[1;\rb", {"\r", "b"}},
      {"an overlong sequence is skipped whole",
       "\x1b[" + std::string(300, '1') + "~ab",
       {"a", "b"}},
      {"an unknown sequence", "\x1b[5xa", {"a"}},
  });
}

TEST(KeyDecoder, KittyProtocolForms) {
  using namespace scan_code;
  run_table({
      {"Esc", "\x1b[27u", {kEsc}},
      {"Enter, Tab, Backspace", "\x1b[13u\x1b[9u\x1b[127u", {"\r", "\t", "\b"}},
      {"Shift+Tab", "\x1b[9;2u", {scan(kShiftTab)}},
      {"Ctrl+letter is 1..26", "\x1b[97;5u\x1b[122;5u\x1b[99;6u", {"\x01", "\x1a", "\x03"}},
      {"Ctrl+letter with Caps Lock and Num Lock", "\x1b[97;197u", {"\x01"}},
      {"Alt+letter, Alt+digit", "\x1b[97;3u\x1b[49;3u\x1b[48;4u", {scan(30), scan(120), scan(129)}},
      {"Ctrl+Alt and Super combinations are dropped", "\x1b[97;7u\x1b[97;9ux", {"x"}},
      {"a release is no key", "\x1b[27;1:3uy", {"y"}},
      {"a repeat is a key", "\x1b[97;5:2u", {"\x01"}},
      {"F1, F3, Home, End",
       "\x1b[P\x1b[13~\x1b[H\x1b[F",
       {scan(59), scan(61), scan(kHome), scan(kEnd)}},
      {"the keypad's own codes",
       "\x1b[57399u\x1b[57414u\x1b[57419u\x1b[57427ux",
       {"0", "\r", scan(kUp), "x"}},
      {"a character by its code point", "\x1b[233u", {"\x82"}},
      {"the answer to the query is no key", "\x1b[?1ua", {"a"}},
      {"xterm's modifyOtherKeys form", "\x1b[27;5;97~\x1b[27;3;98~", {"\x01", scan(48)}},
  });
}

TEST(KeyDecoder, RepliesAreReported) {
  KeyDecoderReplies replies;
  decode_all("\x1b[?0u\x1b[?62;22c", {}, &replies);
  EXPECT_EQ(replies.kitty_flags, 1);
  EXPECT_EQ(replies.device_attributes, 1);
}

// Two terminals whose key strings differ from xterm's, read from terminfo.
TEST(KeyDecoder, TerminfoStringsOfTwoTerminalTypes) {
  using namespace scan_code;
  KeyDecoderSetup linux_console{platform::terminfo_key_strings_for("linux")};
  ASSERT_FALSE(linux_console.strings.empty()) << "no terminfo entry for linux";
  run_table({{"F1, F5", "\x1b[[A\x1b[[E", {scan(59), scan(63)}},
             {"Home, End", "\x1b[1~\x1b[4~", {scan(kHome), scan(kEnd)}},
             {"Shift+Tab is Esc Tab here", "\x1b\t", {scan(kShiftTab)}},
             {"Alt+letter as everywhere",
              "\x1b"
              "a",
              {scan(30)}}},
            linux_console);

  KeyDecoderSetup vt52{platform::terminfo_key_strings_for("vt52")};
  ASSERT_FALSE(vt52.strings.empty()) << "no terminfo entry for vt52";
  run_table({{"cursor keys are Esc and a letter",
              "\x1b"
              "A\x1b"
              "B\x1b"
              "C\x1b"
              "D",
              {scan(kUp), scan(kDown), scan(kRight), scan(kLeft)}},
             {"F1 is Esc P", "\x1bP", {scan(59)}},
             {"other letters are still Alt", "\x1bq", {scan(16)}}},
            vt52);

  // Under xterm rules the same bytes mean other keys.
  EXPECT_EQ(show(decode_all("\x1b\t")), show({}));
  EXPECT_EQ(show(decode_all("\x1b"
                            "A")),
            show({scan(30)}));
  EXPECT_TRUE(platform::terminfo_key_strings_for("no-such-terminal-type").empty());
}

TEST(KeyDecoder, EscWaitsTheEscapeDelay) {
  KeyDecoderSetup setup;
  setup.escape_delay_ns = 25 * kMs;
  {
    // Esc, and a letter 10 ms later: Alt+letter.
    KeyDecoderState s;
    Keys keys;
    decode_key_bytes(s, setup, "\x1b", 0, keys);
    EXPECT_EQ(platform::decode_deadline(s, setup), 25 * kMs);
    decode_key_bytes(s, setup, "", 24 * kMs, keys);
    EXPECT_TRUE(keys.empty());
    decode_key_bytes(s, setup, "a", 10 * kMs, keys);
    EXPECT_EQ(show(keys), show({scan(30)}));
    EXPECT_FALSE(platform::decode_deadline(s, setup));
  }
  {
    // Esc, and the letter after the delay: Esc, then the letter.
    KeyDecoderState s;
    Keys keys;
    decode_key_bytes(s, setup, "\x1b", 0, keys);
    decode_key_bytes(s, setup, "", 25 * kMs, keys);
    EXPECT_EQ(show(keys), show({kEsc}));
    decode_key_bytes(s, setup, "a", 30 * kMs, keys);
    EXPECT_EQ(show(keys), show({kEsc, "a"}));
  }
  {
    // Read late (the game was busy): the delay counts from the last byte.
    KeyDecoderState s;
    Keys keys;
    decode_key_bytes(s, setup, "\x1b", 0, keys);
    decode_key_bytes(s, setup, "a", 40 * kMs, keys);
    EXPECT_EQ(show(keys), show({kEsc, "a"}));
  }
  {
    // A sequence and a character split over reads within the delay.
    KeyDecoderState s;
    Keys keys;
    decode_key_bytes(s, setup, "\x1b[", 0, keys);
    decode_key_bytes(s, setup, "5", 20 * kMs, keys);
    decode_key_bytes(s, setup, "~\xc3", 40 * kMs, keys);
    decode_key_bytes(s, setup, "\xa9", 50 * kMs, keys);
    EXPECT_EQ(show(keys), show({scan(scan_code::kPageUp), "\x82"}));
  }
  {
    // A report that never ends is given up after the delay; keys after it count.
    KeyDecoderState s;
    Keys keys;
    decode_key_bytes(s, setup, "\x1b]11;rgb:00", 0, keys);
    decode_key_bytes(s, setup, "", 25 * kMs, keys);
    decode_key_bytes(s, setup, "ab", 100 * kMs, keys);
    EXPECT_EQ(show(keys), show({"a", "b"}));
  }
}

TEST(KeyDecoder, EscapeDelayFromTheEnvironment) {
  EXPECT_EQ(platform::escape_delay_from(nullptr), 25 * kMs);
  EXPECT_EQ(platform::escape_delay_from(""), 25 * kMs);
  EXPECT_EQ(platform::escape_delay_from("1000"), 1000 * kMs);
  EXPECT_EQ(platform::escape_delay_from("0"), 0);
  EXPECT_EQ(platform::escape_delay_from("fast"), 25 * kMs);
  EXPECT_EQ(platform::escape_delay_from("-5"), 25 * kMs);
}

TEST(KeyDecoder, FloodsKeepEveryKeyInOrder) {
  // More than one piece of input, a sequence across the pieces' border.
  std::string bytes(4095, 'a');
  bytes += "\x1b[6~";
  bytes += std::string(5000, 'b');
  const Keys keys = decode_all(bytes);
  ASSERT_EQ(keys.size(), 4095u + 1 + 5000);
  EXPECT_EQ(keys[4094], "a");
  EXPECT_EQ(keys[4095], scan(scan_code::kPageDown));
  EXPECT_EQ(keys[4096], "b");
}

}  // namespace
