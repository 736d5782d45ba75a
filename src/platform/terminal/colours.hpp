// How the sixteen PC text colours reach a terminal: fixed xterm-256 palette
// indexes where the terminal has 256 colours (so a user's theme cannot
// recolour them), the eight ANSI colours plus bold for the bright ones
// elsewhere.
#pragma once

#include <array>
#include <cstdint>

namespace platform::terminal_colours {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const Rgb&) const = default;
};

// The VGA palette of the sixteen text colours (brown is the dimmed yellow).
inline constexpr std::array<Rgb, 16> kVgaRgb = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The colour of an xterm-256 index 16..255 (the 6x6x6 cube, then 24 greys).
Rgb xterm256_rgb(int index);

// The xterm-256 index in 16..255 nearest to `c` (squared distance; the lower
// index on a tie). Indexes 0..15 are left out: terminals let themes change them.
int nearest_xterm256(Rgb c);

// The fixed xterm-256 index for PC colour 0..15.
int vga_to_xterm256(int vga);

// The ANSI colour number 0..7 for PC colour 0..15 (PC numbers blue as 1, ANSI
// as 4), and whether the PC colour is one of the bright ones (shown as bold).
int vga_to_ansi(int vga);
inline constexpr bool vga_is_bright(int vga) {
  return vga >= 8;
}

}  // namespace platform::terminal_colours
