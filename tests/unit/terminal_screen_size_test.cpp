// The terminal's size: the kernel's where it knows one, then LINES and
// COLUMNS, then the terminal's answer, then 80 x 25, each dimension on its
// own; and what curses is given, bounded whatever the size.
#include <gtest/gtest.h>

#include <optional>

#include "platform/terminal/screen_size.hpp"

namespace {

using platform::drawn_size;
using platform::known_size;
using platform::TerminalSize;

// Zero in a size means that dimension is unknown, and the search goes on for it alone. In the
// "COLUMNS alone" case the variable settles 132 columns and the answer {43, 0} still supplies the
// rows, which gives {43, 132}.
TEST(TerminalScreenSize, FirstSourceThatKnows) {
  struct Case {
    const char* what;
    TerminalSize kernel;
    const char* lines;
    const char* columns;
    std::optional<TerminalSize> answered;
    TerminalSize expected;
  };
  // A variable that is rejected leaves the other one in force. With LINES at 99999999999, COLUMNS
  // at 100 and no answer, rows fall to 25 while columns stay 100.
  const Case cases[] = {
      {"the kernel's size wins over a stale environment",
       {30, 100},
       "10",
       "40",
       {{50, 200}},
       {30, 100}},
      {"unknown: LINES and COLUMNS", {0, 0}, "25", "80", {{50, 200}}, {25, 80}},
      {"unknown, no environment: the terminal's answer",
       {0, 0},
       nullptr,
       nullptr,
       {{50, 200}},
       {50, 200}},
      {"unknown, nothing else: 80 x 25", {0, 0}, nullptr, nullptr, std::nullopt, {25, 80}},
      {"each dimension on its own", {0, 120}, "40", nullptr, std::nullopt, {40, 120}},
      {"COLUMNS alone", {0, 0}, nullptr, "132", {{43, 0}}, {43, 132}},
      {"garbage and non-positive values are ignored", {0, 0}, "25x", "-80", std::nullopt, {25, 80}},
      {"an empty value is ignored", {0, 0}, "", "0", {{60, 90}}, {60, 90}},
      {"a number too large for an int is ignored",
       {0, 0},
       "99999999999",
       "100",
       std::nullopt,
       {25, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(known_size(c.kernel, c.lines, c.columns, c.answered), c.expected);
  }
}

// The terminal is asked only where neither the kernel nor the environment
// knows a dimension.
TEST(TerminalScreenSize, AskedWhereNothingElseKnows) {
  struct Case {
    TerminalSize kernel;
    const char* lines;
    const char* columns;
    bool ask;
  };
  // "x", "0" and "-1" count as unset. One gap is enough to ask: {0, 0} with only LINES=25 gives
  // true, while {0, 80} with LINES=25 gives false, since the two sources complete each other.
  const Case cases[] = {
      {{25, 80}, nullptr, nullptr, false}, {{0, 0}, "25", "80", false},
      {{0, 0}, nullptr, nullptr, true},    {{0, 0}, "25", nullptr, true},
      {{0, 80}, "25", nullptr, false},     {{25, 0}, nullptr, "x", true},
      {{0, 0}, "0", "-1", true},
  };
  for (const Case& c : cases) {
    // An unset variable shows as a dash, as a null pointer is no text to print.
    SCOPED_TRACE(testing::Message() << c.kernel.rows << " x " << c.kernel.cols
                                    << " LINES=" << (c.lines ? c.lines : "-")
                                    << " COLUMNS=" << (c.columns ? c.columns : "-"));
    EXPECT_EQ(platform::size_unknown(c.kernel, c.lines, c.columns), c.ask);
  }
}

TEST(TerminalScreenSize, CursesGetsABoundedSize) {
  struct Case {
    TerminalSize size;
    TerminalSize expected;
  };
  // Rows and columns are clamped separately to 1..1000, both ends included: {1001, 999} becomes
  // {1000, 999}. Values from 32768 up no longer fit a signed 16-bit integer, so the bound must
  // come before any such narrowing.
  const Case cases[] = {
      {{25, 80}, {25, 80}},           {{1000, 1000}, {1000, 1000}},
      {{1001, 999}, {1000, 999}},     {{32768, 80}, {1000, 80}},
      {{25, 32768}, {25, 1000}},      {{65535, 65535}, {1000, 1000}},
      {{40000, 40000}, {1000, 1000}}, {{0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.rows << " x " << c.size.cols);
    EXPECT_EQ(drawn_size(c.size), c.expected);
  }
}

}  // namespace
