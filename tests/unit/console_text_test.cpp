// Numbers as text, "#" masks and the text operations.
#include <climits>
#include <string>
#include <vector>

#include "support/headless_game.hpp"

namespace {

using ConsoleText = test::HeadlessGame;

TEST_F(ConsoleText, NumberToTextHasASignPositionAndATrailingBlank) {
  struct Case {
    long long n;
    Text text;
  };
  const std::vector<Case> cases = {
      {0, " 0 "},
      {1, " 1 "},
      {5, " 5 "},
      {-5, "-5 "},
      {100, " 100 "},
      {-1000, "-1000 "},
      {1234567890123LL, " 1234567890123 "},
      {LLONG_MAX, " 9223372036854775807 "},
      {LLONG_MIN, "-9223372036854775808 "},
  };
  for (const Case& c : cases) EXPECT_EQ(number_to_text(c.n), c.text) << c.n;
}

TEST_F(ConsoleText, FormatUsingPlacesTheNumberInTheField) {
  struct Case {
    Text mask;
    long long n;
    Text text;
  };
  const std::vector<Case> cases = {
      {"###", 100, "100"},
      {"###", 5, "  5"},
      {"###", 0, "  0"},
      {"###", 999, "999"},
      {"###", 1000, "%1000 "},  // six characters, longer than the mask
      {"###", -5, " -5"},
      {"###", -99, "-99"},
      {"###", -100, "%-100 "},  // the sign counts in the field
      {"  ###  ", 5, "    5  "},
      {"  ###  ", 120, "  120  "},
      {"  ###  ", 0, "    0  "},
      {"  ###  ", 1000, "  %1000   "},
      {"########", 100, "     100"},
      {"########", 12345678, "12345678"},
      {"########", 123456789, "%123456789 "},
      {"########", -1234567, "-1234567"},
      {"Pagina #", 2, "Pagina 2"},
      {"Pagina #", 10, "Pagina %10 "},
      {"#", 0, "0"},
      {"#", -1, "%-1 "},
      {"##\x82", 7, " 7\x82"},  // literal é after the field
      {"########", LLONG_MAX, "%9223372036854775807 "},
      {"########", LLONG_MIN, "%-9223372036854775808 "},
      {"####################", LLONG_MIN, "-9223372036854775808"},  // fits exactly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_using(c.mask, c.n), c.text) << '"' << c.mask << "\" with " << c.n;
  }
}

TEST_F(ConsoleText, MidTakesAtMostLenCharactersFromStart) {
  struct Case {
    Text s;
    int start, len;
    Text text;
  };
  const std::vector<Case> cases = {
      {"abc", 1, 3, "abc"},
      {"abc", 2, 1, "b"},
      {"abc", 3, 5, "c"},  // len past the end: up to the end
      {"abc", 1, 0, ""},   // len 0
      {"abc", 4, 1, ""},   // start just beyond the end
      {"abc", 5, 2, ""},   // start beyond the end
      {"abc", 2, INT_MAX, "bc"},
      {"abc", INT_MAX, 1, ""},
      {"", 1, 1, ""},
      {"\xc9\xcd\xbb", 2, 1, "\xcd"},  // ╔═╗
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_mid(c.s, c.start, c.len), c.text)
        << '"' << c.s << "\" from " << c.start << " len " << c.len;
  }
}

TEST_F(ConsoleText, UpperChangesOnlyAToZ) {
  struct Case {
    Text s, text;
  };
  const std::vector<Case> cases = {
      {"a", "A"},
      {"abcxyz", "ABCXYZ"},
      {"ABC", "ABC"},
      {"`{@[", "`{@["},                  // the neighbours of a..z and A..Z
      {"\x82", "\x82"},                  // é (130) stays
      {"\x81\xa0\xa4", "\x81\xa0\xa4"},  // ü á ñ stay
      {"j1 \x1b", "J1 \x1b"},
      {Text("\0Q", 2), Text("\0Q", 2)},  // an extended key keeps its scan code
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text_upper(c.s), c.text) << '"' << c.s << '"';
}

TEST_F(ConsoleText, ValueReadsTheDecimalNumberAfterLeadingBlanks) {
  struct Case {
    Text s;
    long long value;
  };
  const std::vector<Case> cases = {
      {"1", 1},
      {"2", 2},
      {"9", 9},
      {"  42", 42},
      {"\t7", 7},
      {"\n7", 7},
      {" \t\n 12abc", 12},
      {"007", 7},
      {"12 34", 12},
      {"-12", -12},
      {"+5", 5},
      {"  -3", -3},
      {"-0", 0},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"-", 0},
      {"- 5", 0},
      {"\r5", 0},  // a carriage return is not a leading blank
      {"1000000000000000000", 1000000000000000000LL},
      {"9223372036854775807", LLONG_MAX},
      {"9223372036854775808", LLONG_MAX},  // beyond the range: the nearest value
      {"99999999999999999999999", LLONG_MAX},
      {"-9223372036854775807", -LLONG_MAX},
      {"-9223372036854775808", LLONG_MIN},
      {"-99999999999999999999999", LLONG_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(text_value(c.s), c.value) << '"' << c.s << '"';
}

TEST_F(ConsoleText, SpacesRepeatCharCodeAndLength) {
  EXPECT_EQ(text_spaces(0), "");
  EXPECT_EQ(text_spaces(3), "   ");
  EXPECT_EQ(text_spaces(kMaxTextLength), Text(32767, ' '));
  EXPECT_EQ(text_repeat(0, 65), "");
  EXPECT_EQ(text_repeat(3, 176), "\xb0\xb0\xb0");
  EXPECT_EQ(text_repeat(2, 0), Text(2, '\0'));
  EXPECT_EQ(text_repeat(kMaxTextLength, 205).size(), 32767u);

  for (int code : {0, 32, 65, 130, 205, 255}) {
    const Text t = text_char(code);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(text_code(t), code);
    EXPECT_EQ(text_code(t + "x"), code);  // the first character only
  }
  EXPECT_EQ(text_code(test::kPageDown), 0);

  EXPECT_EQ(text_length(""), 0);
  EXPECT_EQ(text_length("abc"), 3);
  EXPECT_EQ(text_length(test::kPageUp), 2);
  EXPECT_EQ(text_length(Text(32767, 'x')), 32767);
}

TEST_F(ConsoleText, TextsCompareAsUnsignedCodes) {
  // The betting round's letter test: "A" <= key <= "J".
  auto is_letter = [](const Text& key) { return key >= "A" && key <= "J"; };
  EXPECT_TRUE(is_letter("A"));
  EXPECT_TRUE(is_letter("J"));
  EXPECT_FALSE(is_letter("K"));
  EXPECT_TRUE(is_letter("AB"));              // sorts between "A" and "J"
  EXPECT_FALSE(is_letter(test::kPageDown));  // begins with code 0
  EXPECT_FALSE(is_letter("\x82"));           // é sorts above every ASCII code
  EXPECT_LT(Text("J"), Text("\x82"));
  EXPECT_LT(Text("ab"), Text("abc"));  // a prefix is the smaller
}

}  // namespace
