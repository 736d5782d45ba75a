// The sixteen PC colours on a terminal: fixed xterm-256 indexes nearest to
// the VGA colours, or the ANSI colours (plus bold) on smaller terminals.
#include <gtest/gtest.h>

#include "platform/terminal/colours.hpp"

namespace {

using namespace platform::terminal_colours;

TEST(TerminalColours, XtermPaletteOfCubeAndGreys) {
  struct Case {
    int index;
    Rgb rgb;
  };
  const Case cases[] = {
      {16, {0, 0, 0}},        {21, {0, 0, 255}},      {22, {0, 95, 0}},       {59, {95, 95, 95}},
      {130, {175, 95, 0}},    {196, {255, 0, 0}},     {231, {255, 255, 255}}, {232, {8, 8, 8}},
      {248, {168, 168, 168}}, {255, {238, 238, 238}},
  };
  for (const Case& c : cases) EXPECT_EQ(xterm256_rgb(c.index), c.rgb) << "index " << c.index;
}

TEST(TerminalColours, EachPcColourHasTheNearestFixedIndex) {
  // Worked out by hand from the VGA colours: cube levels 0 95 135 175 215 255,
  // greys 8 + 10 n. Light grey (170) and dark grey (85) are nearer a grey
  // (168, 88) than the cube.
  const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  for (int vga = 0; vga < 16; ++vga) {
    EXPECT_EQ(vga_to_xterm256(vga), expected[vga]) << "PC colour " << vga;
  }
}

TEST(TerminalColours, NearestNeverPicksTheThemeColours) {
  // Pure black and white exist as 0/15 and 16/231; only the fixed ones count.
  EXPECT_EQ(nearest_xterm256({0, 0, 0}), 16);
  EXPECT_EQ(nearest_xterm256({255, 255, 255}), 231);
  for (const Rgb& c : kVgaRgb) EXPECT_GE(nearest_xterm256(c), 16);
  // A mid grey lands on the grey ramp, a saturated colour in the cube.
  EXPECT_EQ(nearest_xterm256({128, 128, 128}), 244);
  EXPECT_EQ(nearest_xterm256({250, 10, 5}), 196);
}

TEST(TerminalColours, AnsiOrderWithBrightAsBold) {
  // PC: black blue green cyan red magenta brown grey; ANSI numbers red 1,
  // green 2, yellow 3, blue 4, magenta 5, cyan 6, white 7.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7};
  for (int vga = 0; vga < 16; ++vga) {
    EXPECT_EQ(vga_to_ansi(vga), expected[vga]) << "PC colour " << vga;
  }
}

}  // namespace
