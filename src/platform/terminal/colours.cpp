/*
 * Maps PC colours to terminal colour numbers. For 256 colours, a table is built on first use by
 * searching the fixed palette for the nearest match; the ANSI mapping is a plain reordering.
 */
#include "platform/terminal/colours.hpp"

namespace platform::terminal_colours {

namespace {
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int squared_distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}
}  // namespace

// Expects 16..255; lower values would index outside the cube. For 208, i is 192, giving levels 5,
// 2, 0 and so {255, 135, 0}.
Rgb xterm256_rgb(int index) {
  if (index >= 232) {
    const int v = 8 + 10 * (index - 232);
    return {v, v, v};
  }
  const int i = index - 16;
  return {kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]};
}

int nearest_xterm256(Rgb c) {
  int best = 16;
  int best_distance = squared_distance(c, xterm256_rgb(16));
  for (int index = 17; index < 256; ++index) {
    const int d = squared_distance(c, xterm256_rgb(index));
    if (d < best_distance) {
      best = index;
      best_distance = d;
    }
  }
  return best;
}

int vga_to_xterm256(int vga) {
  static const std::array<int, 16> table = [] {
    std::array<int, 16> t{};
    // Brown {170, 85, 0}, for example, lands on 130, which is {175, 95, 0}.
    for (int i = 0; i < 16; ++i) t[i] = nearest_xterm256(kVgaRgb[i]);
    return t;
  }();
  return table[vga & 15];
}

int vga_to_ansi(int vga) {
  // PC order: black blue green cyan red magenta brown grey;
  // ANSI order: black red green yellow blue magenta cyan white.
  static constexpr int table[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The mask drops brightness, so 4 and 12 both give 1; callers add bold separately.
  return table[vga & 7];
}

}  // namespace platform::terminal_colours
