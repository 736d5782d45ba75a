// The terminal's input bytes become the game's key texts: one table of byte
// sequences and the keys they give, then the timing of Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/cp437.hpp"
#include "platform/key_decoder/key_decoder.hpp"
#include "platform/terminal/terminfo_keys.hpp"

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

// Writes each key as its byte values, so that control codes and the leading 0 of extended keys can
// be read in a failure: a is [97], Alt+A is [0,30], and no keys at all read (none).
std::string show(const Keys& keys) {
  std::string out;
  for (const Text& k : keys) {
    out += "[";
    for (std::size_t i = 0; i < k.size(); ++i) {
      if (i) out += ',';
      // Through unsigned char, or 0x82 would print as -126 instead of 130 where char is signed.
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
  // An empty read only tells the decoder the time. At the full escape delay a lone Esc becomes a
  // key, and an unfinished sequence or character is settled too.
  decode_key_bytes(state, setup, "", setup.escape_delay_ns, keys, replies);
  EXPECT_TRUE(state.held.empty());
  return keys;
}

struct Case {
  const char* name;
  // A std::string and not a C string, because the bytes may hold a 0: the Ctrl+Space case would
  // otherwise arrive empty.
  std::string bytes;
  Keys want;
};

void run_table(const std::vector<Case>& cases, const KeyDecoderSetup& setup = {}) {
  for (const Case& c : cases) {
    EXPECT_EQ(show(decode_all(c.bytes, setup)), show(c.want)) << c.name;
  }
}

// scan_code has a kEsc of its own. In the tests with a using-directive for it the plain name still
// means this key text, since the enclosing namespace is searched first; the scan code is written
// scan_code::kEsc.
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
      {"a character without a glyph is the key without a code",
       "a\xe2\x82\xac"
       "b",
       {"a", key_without_code(), "b"}},
      {"o slash has no glyph either", "\xc3\xb8", {key_without_code()}},
      {"a four-byte character without a glyph", "\xf0\x9f\x98\x80z", {key_without_code(), "z"}},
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
      {"beyond U+10FFFF: the lead alone, then 0x90 a raw DCS string",
       "\xf4\x90\x80\x80\xf5\x07"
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
      {"Esc + Esc is Alt+Esc", "\x1b\x1b", {scan(scan_code::kEsc)}},
      {"Esc + Esc + letter: Alt+Esc, then the letter",
       "\x1b\x1b"
       "a",
       {scan(scan_code::kEsc), "a"}},
      {"three Escs: Alt+Esc, then Esc", "\x1b\x1b\x1b", {scan(scan_code::kEsc), kEsc}},
      {"Alt with punctuation: 0 and the key's scan code; Alt+- and Alt+= their own",
       "\x1b;\x1b-\x1b=\x1b[",
       {scan(39), scan(kAltMinus), scan(kAltEquals), scan(26)}},
      {"Alt+Enter, Alt+Tab, Alt+Backspace",
       "\x1b\r\x1b\t\x1b\x7f\x1b\bx",
       {scan(kEnter), scan(kAltTab), scan(kBackspace), scan(kBackspace), "x"}},
      {"Alt with Ctrl+letter has no code", "\x1b\x01x", {"x"}},
      {"Alt+e acute has no code: refused", "\x1b\xc3\xa9x", {key_without_code(), "x"}},
      {"Esc + a byte that is no UTF-8 is nothing, never Esc",
       "\x1b\xff"
       "a\x1b\xfc"
       "b\x1b\x80"
       "c\x1b\xc1"
       "d\x1b\xf5"
       "e",
       {"a", "b", "c", "d", "e"}},
      {"Esc + a lead byte that a non-continuation cuts off is nothing",
       "\x1b\xc3"
       "a",
       {"a"}},
      {"Esc + a byte that is no UTF-8, at the end: nothing", "\x1b\xfc", {}},
      {"Esc + a lead byte at the end: nothing", "\x1b\xc3", {}},
      {"Alt+F1, xterm", "\x1b[1;3P", {scan(kAltF1)}},
      {"Alt+F10, xterm", "\x1b[21;3~", {scan(kAltF1 + 9)}},
      {"Alt+F1, Esc before the key", "\x1b\x1bOP", {scan(kAltF1)}},
      {"Alt+Up, xterm and rxvt", "\x1b[1;3Ax\x1b\x1b[Ay", {scan(kAltUp), "x", scan(kAltUp), "y"}},
      {"Alt+Page Down, rxvt", "\x1b\x1b[6~", {scan(kAltPageDown)}},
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
      {"Ctrl+Up, Ctrl+Down, Ctrl+Insert, Ctrl+Delete",
       "\x1b[1;5A\x1b[1;5B\x1b[2;5~\x1b[3;5~",
       {scan(kCtrlUp), scan(kCtrlDown), scan(kCtrlInsert), scan(kCtrlDelete)}},
      {"F11, F12 have no code", "\x1b[23~\x1b[24~x", {"x"}},
      {"a letter form with three parameters is no key", "\x1b[1;5;2Ax", {"x"}},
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
      // 64 bytes are kept whole, a longer sequence is skipped to its end.
      {"a CSI sequence of 64 bytes", "\x1b[" + std::string(60, '0') + "1A", {scan(scan_code::kUp)}},
      {"one of 65 bytes is no key", "\x1b[" + std::string(61, '0') + "1Ax", {"x"}},
      {"DEL cuts a sequence off and is Backspace",
       "\x1b[1\x7f"
       "A",
       {"\b", "A"}},
      {"a DCS string with ? first", "\x1bP?1$r\x1b\\x", {"x"}},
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
      {"SOS and PM strings", "\x1bX9\x1b\\\x1b^1\x1b\\a", {"a"}},
      {"Esc X alone is Alt+X", "\x1bX", {scan(45)}},
  });
}

// The 8-bit forms of the controls: raw bytes 0x80..0x9F, or the same as
// UTF-8 characters (U+0080..U+009F, never typed text).
TEST(KeyDecoder, C1ControlsAreTheirSevenBitForms) {
  using namespace scan_code;
  run_table({
      {"8-bit CSI device attributes", "\x9b?62;9cz", {"z"}},
      {"8-bit CSI as UTF-8", "\xc2\x9b?62;9cz", {"z"}},
      {"8-bit CSI keys",
       "\x9b"
       "A\x9b"
       "5~\xc2\x9b"
       "6~",
       {scan(kUp), scan(kPageUp), scan(kPageDown)}},
      {"8-bit SS3 keys", "\x8fP\xc2\x8fq", {scan(kF1), "1"}},
      {"8-bit OSC ended by BEL",
       "\x9d"
       "11;rgb:0/0/0\x07z",
       {"z"}},
      {"8-bit DCS ended by 8-bit ST",
       "\x90"
       "1$r0m\x9cz",
       {"z"}},
      {"8-bit SOS and PM, as UTF-8, ended by ST as UTF-8",
       "\xc2\x98"
       "9\xc2\x9c\xc2\x9e"
       "2\xc2\x9cz",
       {"z"}},
      {"8-bit APC ended by Esc \\", "\x9fGi=1\x1b\\z", {"z"}},
      {"an 8-bit ST byte inside a UTF-8 character ends no string",
       "\x1b]0;\xe2\x80\x9c"
       "1\x07z",
       {"z"}},
      {"other C1 controls are dropped", "\x85\xc2\x85z", {"z"}},
      {"Esc before a C1 control: the control alone",
       "\x1b\x9b"
       "A",
       {scan(kUp)}},
      {"a raw C1 control right after another",
       "\xc2\x9c\x98"
       "2\x9c\x9d"
       "3\x07z",
       {"z"}},
      {"a byte 0x80..0x9F that fits a broken character's lead is part of it",
       "\xe2\x9b"
       "a",
       {"a"}},
      {"the broken character ends where a byte does not fit",
       "\xe2\x9b\x1b[Bz",
       {scan(kDown), "z"}},
      // The broken character is its lead and the bytes that fit it: ED
      // takes 80..9F only, so BF starts afresh (a lone continuation byte)
      // and 9B is a raw C1 CSI again.
      {"invalid UTF-8, then a raw C1 CSI",
       "\xed\xbf\xbf\x9b"
       "A",
       {scan(kUp)}},
      {"a lead that takes no such byte (E0 takes A0..BF), then a raw C1 CSI",
       "\xe0\x9b"
       "B",
       {scan(kDown)}},
      {"a surrogate's lead, then CSI as UTF-8",
       "\xed\xc2\x9b"
       "C",
       {scan(kRight)}},
  });
}

// A terminal in an 8-bit character set (here Latin-1, its bytes 0xA0..0xFF
// the characters of the same code points): each byte is a character; the
// bytes 0x80..0x9F, no characters of it, are the C1 controls.
TEST(KeyDecoder, EightBitTerminals) {
  using namespace scan_code;
  KeyDecoderSetup latin1;
  latin1.eight_bit = true;
  for (int b = 0xA0; b < 0x100; ++b) {
    latin1.eight_bit_codes[static_cast<std::size_t>(b - 0x80)] =
        cp437_from_unicode(static_cast<char32_t>(b)).value_or(0);
  }
  run_table(
      {
          {"Latin-1 letters", "\xe9\xfc\xa3", {"\x82", "\x81", "\x9c"}},
          {"a byte with no code page 437 code", "\xc2z", {key_without_code(), "z"}},
          {"8-bit CSI device attributes", "\x9b?62;9cz", {"z"}},
          {"8-bit CSI key",
           "\x9b"
           "A",
           {scan(kUp)}},
          {"8-bit SOS with a 9, ended by 8-bit ST",
           "\x98"
           "9\x9cz",
           {"z"}},
          {"8-bit OSC ended by BEL after a Latin-1 letter",
           "\x9d"
           "0;\xe9\x07z",
           {"z"}},
          {"Esc before a letter of the set: Alt with it, no code",
           "\x1b\xfcz",
           {key_without_code(), "z"}},
          {"Esc before a C1 control: the control alone",
           "\x1b\x9b"
           "B",
           {scan(kDown)}},
          {"Esc Esc is Alt+Esc here too", "\x1b\x1b", {scan(scan_code::kEsc)}},
      },
      latin1);
}

TEST(KeyDecoder, KittyProtocolForms) {
  using namespace scan_code;
  run_table({
      {"Esc", "\x1b[27u", {kEsc}},
      {"Enter, Tab, Backspace", "\x1b[13u\x1b[9u\x1b[127u", {"\r", "\t", "\b"}},
      {"Shift+Tab", "\x1b[9;2u", {scan(kShiftTab)}},
      {"Ctrl+letter is 1..26", "\x1b[97;5u\x1b[122;5u\x1b[99;6u", {"\x01", "\x1a", "\x03"}},
      {"Shift+a and Shift+z are capitals", "\x1b[97;2u\x1b[122;2u", {"A", "Z"}},
      {"Ctrl+letter with Caps Lock and Num Lock", "\x1b[97;197u", {"\x01"}},
      {"Alt+letter, Alt+digit", "\x1b[97;3u\x1b[49;3u\x1b[48;4u", {scan(30), scan(120), scan(129)}},
      {"Ctrl+Alt counts as Alt, as in the BIOS", "\x1b[97;7u", {scan(30)}},
      {"Super and Hyper combinations are dropped", "\x1b[97;9u\x1b[97;17ux", {"x"}},
      {"Ctrl with digits and signs as the PC",
       "\x1b[50;5u\x1b[54;5u\x1b[45;5u\x1b[91;5u\x1b[57;5u",
       {scan(3), "\x1e", "\x1f", "\x1b", scan(10)}},
      {"Ctrl+Enter, Ctrl+Backspace, Ctrl+Tab, Alt+Esc",
       "\x1b[13;5u\x1b[127;5u\x1b[9;5u\x1b[27;3u",
       {"\n", "\x7f", scan(kCtrlTab), scan(scan_code::kEsc)}},
      {"the keypad with Ctrl and Alt",
       "\x1b[57407;5u\x1b[57413;5u\x1b[57410;3u\x1b[57414;5u\x1b[57407;3ux",
       {scan(kCtrlUp), scan(kCtrlKeypadPlus), scan(kAltKeypadSlash), "\n", "x"}},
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

// Every boundary of the kitty protocol's keypad codes (57399 the 0 .. 57427
// the 5 without Num Lock), each plain, with Ctrl and with Alt, and the codes
// just outside them.
TEST(KeyDecoder, KittyKeypadCodesAtEveryBoundary) {
  using namespace scan_code;
  const std::optional<Text> none;
  struct KeypadCase {
    int code;
    const char* what;
    std::optional<Text> plain, ctrl, alt;
  };
  const std::vector<KeypadCase> cases = {
      {57398, "below the keypad (a function key of the protocol)", none, none, none},
      {57399, "0", Text("0"), scan(kCtrlInsert), none},
      {57403, "4", Text("4"), scan(kCtrlLeft), none},
      {57404, "5", Text("5"), none, none},
      {57408, "9", Text("9"), scan(kCtrlPageUp), none},
      {57409, "the decimal point", Text("."), scan(kCtrlDelete), none},
      {57410, "/", Text("/"), scan(kCtrlKeypadSlash), scan(kAltKeypadSlash)},
      {57413, "+", Text("+"), scan(kCtrlKeypadPlus), scan(kKeypadPlus)},
      {57414, "Enter", Text("\r"), Text("\n"), scan(kEnter)},
      {57415, "=", Text("="), none, none},
      {57416, "the separator", Text(","), none, none},
      {57417, "Left", scan(kLeft), scan(kCtrlLeft), scan(kAltLeft)},
      {57424, "End", scan(kEnd), scan(kCtrlEnd), scan(kAltEnd)},
      {57426, "Delete", scan(kDelete), scan(kCtrlDelete), scan(kAltDelete)},
      {57427, "5 without Num Lock", none, none, none},
      {57428, "above the keypad (a media key)", none, none, none},
  };
  for (const KeypadCase& c : cases) {
    const std::string code = std::to_string(c.code);
    const auto keys_of = [](const std::optional<Text>& key) {
      Keys keys;
      if (key) keys.push_back(*key);
      keys.push_back("x");
      return keys;
    };
    EXPECT_EQ(show(decode_all("\x1b[" + code + "ux")), show(keys_of(c.plain))) << c.what;
    EXPECT_EQ(show(decode_all("\x1b[" + code + ";5ux")), show(keys_of(c.ctrl)))
        << "Ctrl+" << c.what;
    EXPECT_EQ(show(decode_all("\x1b[" + code + ";3ux")), show(keys_of(c.alt))) << "Alt+" << c.what;
  }
}

TEST(KeyDecoder, RepliesAreReported) {
  KeyDecoderReplies replies;
  decode_all("\x1b[?0u\x1b[?62;22c", {}, &replies);
  EXPECT_EQ(replies.kitty_flags, 1);
  EXPECT_EQ(replies.device_attributes, 1);
  EXPECT_EQ(replies.cursor_column, 0);
}

// The answer to the start's cursor probe is a reply wherever it stands,
// never a key (a late one, after the start's wait gave up on it, included).
TEST(KeyDecoder, TheCursorReportIsAReplyNotAKey) {
  KeyDecoderSetup xterm{platform::terminfo_key_strings_for("xterm")};
  ASSERT_FALSE(xterm.strings.empty()) << "no terminfo entry for xterm";
  struct ReportCase {
    const char* name;
    std::string bytes;
    int column;
    int attributes;
    Keys keys;
    int row;
  };
  const std::vector<ReportCase> cases = {
      {"alone", "\x1b[12;3R", 3, 0, {}, 12},
      {"row 1 column 2 (the form of Shift+F3)", "\x1b[1;2R", 2, 0, {}, 1},
      {"among answers and keys", "x\x1b[?0u\x1b[1;2R\x1b[?62;22cy", 2, 1, {"x", "y"}, 1},
      {"after a focus report", "\x1b[I\x1b[5;10R", 10, 0, {}, 5},
      {"the last of two", "\x1b[5;2R\x1b[1;7R", 7, 0, {}, 1},
      {"a large terminal's size", "\x1b[1000;32767R", 32767, 0, {}, 1000},
      {"no row: no report", "\x1b[;2Rq", 0, 0, {"q"}, 0},
      {"three numbers: no report", "\x1b[1;2;3Rq", 0, 0, {"q"}, 0},
      {"row 0: no report", "\x1b[0;2Rq", 0, 0, {"q"}, 0},
      {"cut off: no report", "\x1b[1;2", 0, 0, {}, 0},
      {"text", "abc", 0, 0, {"a", "b", "c"}, 0},
  };
  for (const ReportCase& c : cases) {
    KeyDecoderReplies replies;
    const Keys keys = decode_all(c.bytes, xterm, &replies);
    EXPECT_EQ(replies.cursor_column, c.column) << c.name;
    EXPECT_EQ(replies.cursor_row, c.row) << c.name;
    EXPECT_EQ(replies.device_attributes, c.attributes) << c.name;
    EXPECT_EQ(show(keys), show(c.keys)) << c.name;
  }
}

// Two terminals whose key strings differ from xterm's, read from terminfo.
TEST(KeyDecoder, TerminfoStringsOfTwoTerminalTypes) {
  using namespace scan_code;
  KeyDecoderSetup linux_console{platform::terminfo_key_strings_for("linux")};
  // The strings come from the terminfo database of the machine. Without an entry the cases would
  // run under the default rules and fail for the wrong reason, so the test stops here.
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
  // The terminal's own strings win over Alt+letter: Esc A is the cursor key here, while Esc q,
  // which is none of its strings, stays Alt+Q.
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
  EXPECT_EQ(show(decode_all("\x1b\t")), show({scan(kAltTab)}));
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
    // The Esc came at 0, so its wait ends at 0 + 25 ms. By then the decoder must be called again,
    // even with no new bytes.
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
    // The deadline itself counts as passed: at 24 ms the Esc was still held, at 25 ms it is a key.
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
    // No call came between, so the decoder must settle the overdue Esc by the new read's time
    // before it looks at the a. Joined first, they would be Alt+A.
    decode_key_bytes(s, setup, "a", 40 * kMs, keys);
    EXPECT_EQ(show(keys), show({kEsc, "a"}));
  }
  {
    // A sequence and a character split over reads within the delay.
    KeyDecoderState s;
    Keys keys;
    decode_key_bytes(s, setup, "\x1b[", 0, keys);
    decode_key_bytes(s, setup, "5", 20 * kMs, keys);
    // This read ends one sequence and begins a character. It comes 40 ms after the first byte but
    // 20 ms after the last, so the 25 ms are not over.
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
  // Milliseconds in, nanoseconds out. Unset, empty, not a number and negative all give the default
  // of 25 ms, but 0 is a valid setting.
  EXPECT_EQ(platform::escape_delay_from(nullptr), 25 * kMs);
  EXPECT_EQ(platform::escape_delay_from(""), 25 * kMs);
  EXPECT_EQ(platform::escape_delay_from("1000"), 1000 * kMs);
  EXPECT_EQ(platform::escape_delay_from("0"), 0);
  EXPECT_EQ(platform::escape_delay_from("fast"), 25 * kMs);
  EXPECT_EQ(platform::escape_delay_from("-5"), 25 * kMs);
  // One minute at the most.
  EXPECT_EQ(platform::escape_delay_from("60000"), 60'000 * kMs);
  EXPECT_EQ(platform::escape_delay_from("600000"), 60'000 * kMs);
}

// Feeds (time in ms, bytes) in order, then lets a minute pass.
Keys decode_timed(const std::vector<std::pair<int, std::string>>& reads,
                  const KeyDecoderSetup& setup) {
  KeyDecoderState s;
  Keys keys;
  for (const auto& [ms, bytes] : reads) decode_key_bytes(s, setup, bytes, ms * kMs, keys);
  // Needs at least one read, because of back(). The minute is longer than the delays used with
  // this function, at most 1000 ms, so nothing can still be waiting.
  decode_key_bytes(s, setup, "", (reads.back().first + 60'000) * kMs, keys);
  EXPECT_TRUE(s.held.empty());
  EXPECT_EQ(s.skip, KeyDecoderState::Skip::kNone);
  return keys;
}

TEST(KeyDecoder, AStringThatDoesNotEndIsGivenUpOneDelayAfterItBegan) {
  KeyDecoderSetup setup;
  setup.escape_delay_ns = 200 * kMs;
  // Alt+] begins a string; five stakes 100 ms apart: the ones typed into it
  // are typed when it is given up, 200 ms after it began, the rest at once.
  EXPECT_EQ(show(decode_timed(
                {{0, "\x1b]"}, {100, "a"}, {200, "b"}, {300, "c"}, {400, "d"}, {500, "e"}}, setup)),
            show({"a", "b", "c", "d", "e"}));
  {
    KeyDecoderState s;
    Keys keys;
    decode_key_bytes(s, setup, "\x1b]", 0, keys);
    decode_key_bytes(s, setup, "a", 100 * kMs, keys);
    decode_key_bytes(s, setup, "b", 150 * kMs, keys);
    // The wait counts from the string's start, not from each key.
    EXPECT_EQ(platform::decode_deadline(s, setup), 200 * kMs);
    decode_key_bytes(s, setup, "", 199 * kMs, keys);
    EXPECT_TRUE(keys.empty());
    decode_key_bytes(s, setup, "", 200 * kMs, keys);
    EXPECT_EQ(show(keys), show({"a", "b"}));
    decode_key_bytes(s, setup, "c", 210 * kMs, keys);
    EXPECT_EQ(show(keys), show({"a", "b", "c"}));
  }
  // The keys Alt+_ and Alt+P with a digit begin strings too; a DCS begun by
  // a held Esc P counts from the Esc.
  EXPECT_EQ(show(decode_timed({{0, "\x1b_"}, {50, "1"}, {250, "2"}}, setup)), show({"1", "2"}));
  EXPECT_EQ(show(decode_timed({{0, "\x1bP"}, {50, "1"}, {100, "a"}, {250, "2"}}, setup)),
            show({"1", "a", "2"}));
  // What came with the string's start is its own, never typed.
  EXPECT_EQ(show(decode_timed({{0, "\x1b]11;rgb:00"}, {300, "x"}}, setup)), show({"x"}));
  // A string whose terminator comes in a read of its own types nothing.
  EXPECT_EQ(show(decode_timed({{0, "\x1b]11;rgb:0000/0000/0000"}, {10, "\x07"}, {20, "x"}}, setup)),
            show({"x"}));
  EXPECT_EQ(show(decode_timed({{0, "\x1b]11;rgb:00\x1b"}, {10, "\\x"}}, setup)), show({"x"}));
  EXPECT_EQ(show(decode_timed({{0, "\x1b]11;rgb:00\xc2"}, {10, "\x9cx"}}, setup)), show({"x"}));
  // An Esc that ends a string and starts a key.
  EXPECT_EQ(show(decode_timed({{0, "\x1b]11;rgb:00"}, {10, "\x1b[A"}}, setup)),
            show({scan(scan_code::kUp)}));
  // A string never ends: what is typed into it is kept up to 64 bytes.
  const Keys many = decode_timed({{0, "\x1b]"}, {1, std::string(100, 'a')}}, setup);
  EXPECT_EQ(many.size(), 64u);
}

// Under a long escape delay a key that begins a string (Alt+], Alt+_, Alt+P
// and a digit) is typed at typing speed: whatever ends the string or comes
// after it, every key typed into it after it began is typed, in order, and
// the key that ended it too where it is one.
TEST(KeyDecoder, NoKeyIsLostBehindAHalfTypedString) {
  using namespace scan_code;
  KeyDecoderSetup setup;
  setup.escape_delay_ns = 1000 * kMs;
  struct Third {
    const char* name;
    std::string bytes;
    Keys keys;  // what it gives after the a
  };
  const std::vector<Third> thirds = {
      {"an arrow", "\x1b[A", {scan(kUp)}},
      {"F1", "\x1bOP", {scan(kF1)}},
      {"F1 of the tilde form", "\x1b[11~", {scan(kF1)}},
      {"Alt+Esc", "\x1b\x1b", {scan(scan_code::kEsc)}},
      {"Esc alone", "\x1b", {"\x1b"}},
      {"Alt+a",
       "\x1b"
       "a",
       {scan(30)}},
      {"Ctrl+G, which ends the string", "\x07", {}},
      {"ESC \\, which ends the string", "\x1b\\", {}},
      {"ST as UTF-8, which ends the string", "\xc2\x9c", {}},
      {"nothing: given up after the delay", "", {}},
      {"another letter", "b", {"b"}},
  };
  for (const char* start : {"\x1b]", "\x1b_", "\x1bP1"}) {
    for (const Third& t : thirds) {
      std::vector<std::pair<int, std::string>> reads = {{0, start}, {200, "a"}};
      if (!t.bytes.empty()) reads.push_back({400, t.bytes});
      Keys want = {"a"};
      want.insert(want.end(), t.keys.begin(), t.keys.end());
      EXPECT_EQ(show(decode_timed(reads, setup)), show(want))
          << "start " << show({start}) << ", then a, then " << t.name;
    }
  }
  // A key typed into the string and the key that ends it arrive in one read.
  EXPECT_EQ(show(decode_timed({{0, "\x1b]"}, {200, "a\x1b[A"}}, setup)), show({"a", scan(kUp)}));
  EXPECT_EQ(show(decode_timed({{0, "\x1b]"}, {200, "ab\x07"}, {300, "c"}}, setup)),
            show({"a", "b", "c"}));
}

TEST(KeyDecoder, SplitSequencesSurviveAnyEscapeDelay) {
  using namespace scan_code;
  for (const std::int64_t delay_ms : {0, 1, 25, 1000}) {
    SCOPED_TRACE(testing::Message() << "escape delay " << delay_ms << " ms");
    KeyDecoderSetup setup;
    setup.escape_delay_ns = delay_ms * kMs;
    EXPECT_EQ(show(decode_timed({{0, "\x1b[5"}, {1, "~"}}, setup)), show({scan(kPageUp)}));
    EXPECT_EQ(show(decode_timed({{0, "\x1b[1;"}, {2, "5D"}}, setup)), show({scan(kCtrlLeft)}));
    EXPECT_EQ(show(decode_timed({{0, "\x1bO"}, {1, "P"}}, setup)), show({scan(kF1)}));
    EXPECT_EQ(show(decode_timed({{0, "\xe2\x95"}, {3, "\x90"}}, setup)), show({"\xcd"}));
    EXPECT_EQ(show(decode_timed({{0, "\x9b"}, {1, "A"}}, setup)), show({scan(kUp)}));
    // A string's terminator in two pieces.
    EXPECT_EQ(show(decode_timed({{0, "\x1b]11;rgb:00\x1b"}, {2, "\\x"}}, setup)), show({"x"}));
    EXPECT_EQ(show(decode_timed({{0, "\x1b]11;rgb:00\xc2"}, {2, "\x9cx"}}, setup)), show({"x"}));
    // Two reads at one moment (one look at the terminal) continue each other.
    EXPECT_EQ(show(decode_timed({{0, "\x1b"}, {0, "[B"}}, setup)), show({scan(kDown)}));
    // A sequence under way waits 25 ms for its rest, whatever the delay.
    EXPECT_EQ(show(decode_timed({{0, "\x1b[1;"}, {24, "2A"}}, setup)), show({scan(kUp)}))
        << "Shift+Up: Up, Shift is the grey key itself";
    // An Esc after a string is decided as the escape delay runs out.
    KeyDecoderState after;
    Keys after_keys;
    decode_key_bytes(after, setup, "\x1b]", 0, after_keys);
    decode_key_bytes(after, setup, "\x1b", 10 * kMs, after_keys);
    const std::int64_t esc_due = 10 * kMs + std::max<std::int64_t>(delay_ms * kMs, 25 * kMs);
    decode_key_bytes(after, setup, "", esc_due, after_keys);
    EXPECT_EQ(show(after_keys), show({kEsc}));
    // Esc alone is Esc once the delay has passed, at once with 0.
    KeyDecoderState s;
    Keys keys;
    decode_key_bytes(s, setup, "\x1b", 0, keys);
    decode_key_bytes(s, setup, "", delay_ms * kMs, keys);
    EXPECT_EQ(show(keys), show({kEsc}));
  }
}

TEST(KeyDecoder, FloodsKeepEveryKeyInOrder) {
  // More than one piece of input, a sequence across the pieces' border.
  std::string bytes(4095, 'a');
  // The Esc is byte 4096 and its other three bytes follow, so a border at 4096 cuts the sequence
  // right behind the Esc.
  bytes += "\x1b[6~";
  bytes += std::string(5000, 'b');
  const Keys keys = decode_all(bytes);
  // The four bytes of the sequence are one key. The three checks below look at the joint: the last
  // a, the key, the first b.
  ASSERT_EQ(keys.size(), 4095u + 1 + 5000);
  EXPECT_EQ(keys[4094], "a");
  EXPECT_EQ(keys[4095], scan(scan_code::kPageDown));
  EXPECT_EQ(keys[4096], "b");
}

}  // namespace
