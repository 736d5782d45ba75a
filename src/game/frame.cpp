// The framed background of the title screen and the instructions pages.
#include "game/frame.hpp"

#include "console/console.hpp"
#include "game/draw.hpp"

namespace {

// Code page 437 characters of the frame.
constexpr int kShade = 176;       // ░
constexpr int kDoubleLine = 205;  // ═
const Text kShade3 = "\xb0\xb0\xb0";
const Text kLeftSide = "\xb0\xb0\xb0\xba";   // ░░░║
const Text kRightSide = "\xba\xb0\xb0\xb0";  // ║░░░

}  // namespace

void draw_frame_screen() {
  console_set_colour(15, 0);
  console_clear();

  // The shaded band and the double-line frame, white on green.
  console_set_colour(15, 2);
  print_at(1, 1, text_repeat(79, kShade));
  print_at(2, 1, kShade3 + "\xc9" + text_repeat(71, kDoubleLine) + "\xbb" + kShade3);
  for (int row = 3; row <= 22; ++row) {
    print_at(row, 1, kLeftSide);
    print_at(row, 76, kRightSide);
  }
  print_at(23, 1, kShade3 + "\xc8" + text_repeat(71, kDoubleLine) + "\xbc" + kShade3);
  print_at(24, 1, text_repeat(79, kShade));

  // The blue interior.
  console_set_colour(15, 1);
  for (int row = 3; row <= 22; ++row) {
    print_at(row, 5, text_spaces(71));
  }
}
