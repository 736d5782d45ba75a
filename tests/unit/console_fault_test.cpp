// An argument out of range ends the program with a message beginning "Error",
// shown on a new line in light grey on black.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/headless_game.hpp"

namespace {

using ConsoleFault = test::HeadlessGame;

// Proves that bad arguments to the console, text, format and delay functions raise platform::Fault
// and leave a readable message on the screen. Each FaultCase pairs a label with a call that must
// fail. fault_message runs the call on a console prepared with known text and colours and returns
// what was thrown, then expect_message_on_row looks for that message on the screen. The last test
// makes calls at the permitted limits, which must go through without a fault.
struct FaultCase {
  const char* what;
  std::function<void()> call;
};

// One character over the limit of 32767. It stands at namespace scope, so the lambdas below can
// use it without a capture.
const Text kTooLong(kMaxTextLength + 1, 'x');

std::vector<FaultCase> fault_cases() {
  // Both values are captured by copy below, because the lambdas run after this function has
  // returned. NaN needs its own case: it compares false with everything, so a test for "below 0 or
  // above 86400" alone would let it pass.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  return {
      {"locate row 0", [] { console_locate(0, 1); }},
      {"locate row 26", [] { console_locate(26, 1); }},
      {"locate column 0", [] { console_locate(1, 0); }},
      {"locate column 81", [] { console_locate(1, 81); }},
      {"locate negative", [] { console_locate(-1, -1); }},
      {"char_at row 0", [] { console_char_at(0, 1); }},
      {"char_at row 26", [] { console_char_at(26, 1); }},
      {"char_at column 0", [] { console_char_at(1, 0); }},
      {"char_at column 81", [] { console_char_at(1, 81); }},
      {"foreground 32", [] { console_set_colour(32, 0); }},
      {"foreground -1", [] { console_set_colour(-1, 0); }},
      {"background 16", [] { console_set_colour(7, 16); }},
      {"background -1", [] { console_set_colour(7, -1); }},
      {"text_char 256", [] { text_char(256); }},
      {"text_char -1", [] { text_char(-1); }},
      {"text_repeat code 256", [] { text_repeat(1, 256); }},
      {"text_repeat code -1", [] { text_repeat(1, -1); }},
      {"text_repeat count -1", [] { text_repeat(-1, 65); }},
      {"text_repeat count 32768", [] { text_repeat(kMaxTextLength + 1, 65); }},
      {"text_spaces -1", [] { text_spaces(-1); }},
      {"text_spaces 32768", [] { text_spaces(kMaxTextLength + 1); }},
      {"text_mid start 0", [] { text_mid("abc", 0, 1); }},
      {"text_mid start -1", [] { text_mid("abc", -1, 1); }},
      {"text_mid len -1", [] { text_mid("abc", 1, -1); }},
      {"text_code of empty", [] { text_code(""); }},
      {"print too long", [] { console_print(kTooLong); }},
      {"text_mid too long", [] { text_mid(kTooLong, 1, 1); }},
      {"text_upper too long", [] { text_upper(kTooLong); }},
      {"text_code too long", [] { text_code(kTooLong); }},
      {"text_value too long", [] { text_value(kTooLong); }},
      {"text_length too long", [] { text_length(kTooLong); }},
      {"mask without field", [] { format_using("abc", 5); }},
      {"empty mask", [] { format_using("", 5); }},
      {"mask with two fields", [] { format_using("#-#", 5); }},
      {"mask with two fields apart", [] { format_using("## ##", 1); }},
      {"mask too long", [] { format_using(kTooLong + "#", 1); }},
      {"formatted text too long",
       [] { format_using(Text(kMaxTextLength - 3, ' ') + "###", 1000); }},
      {"delay -1", [] { delay_seconds(-1); }},
      {"delay just below 0", [] { delay_seconds(-1e-9); }},
      {"delay 86401", [] { delay_seconds(86401); }},
      {"delay just above 86400", [] { delay_seconds(86400.001); }},
      {"delay NaN", [nan] { delay_seconds(nan); }},
      {"delay infinite", [inf] { delay_seconds(inf); }},
  };
}

// Runs `call` on a fresh console whose cursor stands at (row, col) after
// "abc" in yellow on blue; returns the fault's message.
std::string fault_message(platform::Headless& p, const std::function<void()>& call, int row,
                          int col) {
  // This leaves the console attached to p, so a test must attach its own platform again
  // afterwards.
  console_attach(p);
  // Yellow on blue differs from the message's colours, so a message that merely kept the current
  // colour would be noticed.
  console_set_colour(14, 1);
  console_clear();
  console_locate(row, col);
  console_print("abc");
  try {
    call();
  } catch (const platform::Fault& fault) {
    return fault.what();
  }
  // ADD_FAILURE records the failure and carries on; the fatal macros return without a value, which
  // a function returning a string can't do.
  ADD_FAILURE() << "no fault";
  return "";
}

// The message as the screen shows it: the start of `row`, light grey on black.
void expect_message_on_row(const platform::Headless& p, const std::string& message, int row) {
  // At most 79 characters are compared, so a message too long for one row is checked by its
  // beginning.
  const std::string shown = message.substr(0, kScreenCols - 1);
  EXPECT_EQ(p.row_text(row, 1, static_cast<int>(shown.size())), shown);
  for (int col = 1; col <= static_cast<int>(shown.size()); ++col) {
    // 0x07 is foreground 7 in the low half and background 0 in the high half.
    ASSERT_EQ(p.screen().at(row, col).attr, 0x07) << "column " << col;
  }
}

TEST_F(ConsoleFault, EveryArgumentOutOfRangeEndsWithAnErrorMessage) {
  for (const FaultCase& c : fault_cases()) {
    SCOPED_TRACE(c.what);
    // A fault ends the platform, so each case needs a new one.
    platform::Headless p;
    const std::string message = fault_message(p, c.call, 5, 10);
    // Searching backwards from position 0 can only match at the start, so this is a "begins with"
    // test.
    EXPECT_EQ(message.rfind("Error", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Error: ").size()) << "says what went wrong";
    EXPECT_TRUE(p.ended());
    // Printed on a new line, under the text the cursor followed.
    EXPECT_EQ(p.row_text(5, 10, 12), "abc");
    expect_message_on_row(p, message, 6);
  }
  console_attach(platform);
}

TEST_F(ConsoleFault, MessageAtTheBottomScrollsIntoView) {
  platform::Headless p;
  // A new line from row 25 scrolls rows 1-24 and puts the cursor on row 24, so the message appears
  // above "abc", not below it.
  const std::string message = fault_message(
      p, [] { console_locate(0, 0); }, 25, 5);
  EXPECT_EQ(p.row_text(25, 5, 7), "abc");  // row 25 never scrolls
  expect_message_on_row(p, message, 24);
  console_attach(platform);
}

TEST_F(ConsoleFault, ArgumentsAtTheEdgesOfTheirRangesAreAccepted) {
  console_locate(25, 80);
  console_locate(1, 1);
  EXPECT_EQ(console_char_at(25, 80), 32);
  console_set_colour(31, 15);
  console_set_colour(0, 0);
  EXPECT_EQ(text_char(255), "\xff");
  EXPECT_EQ(text_repeat(0, 255), "");
  EXPECT_EQ(text_mid("abc", 1, 0), "");
  // 32761 blanks plus a field that 1000 overflows to six characters make exactly 32767. With three
  // more blanks, as in the fault case, the result would be 32770 and too long.
  EXPECT_EQ(format_using(Text(kMaxTextLength - 6, ' ') + "###", 1000).size(), 32767u);
  console_print(Text(kMaxTextLength, 'x'));
  const std::int64_t before = platform.now_ns();
  delay_seconds(0);
  EXPECT_EQ(platform.now_ns(), before);
  delay_seconds(86400);
  // Only a lower bound, with a second of slack. The LL suffix keeps the product in 64 bits, as a
  // day in nanoseconds doesn't fit in 32.
  EXPECT_GE(platform.now_ns() - before, 86399LL * test::kSecond);
  EXPECT_FALSE(platform.ended());
}

}  // namespace
