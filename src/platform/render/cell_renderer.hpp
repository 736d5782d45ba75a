// The PC text screen as pixels: 80x25 cells of 9x16 glyphs in the VGA's
// sixteen colours, 720x400 pixels, with the blink and the underline cursor
// at the VGA's rates. The one place these rules live: the window shows the
// picture through SDL, the web page (which compiles this in) blits it into
// its canvas, the screenshot tool writes it to a file, the tests read it back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/console.hpp"
#include "platform/font/vga_font.hpp"

namespace render {

inline constexpr int kPixelWidth = kScreenCols * vga_font::kCellWidth;    // 720
inline constexpr int kPixelHeight = kScreenRows * vga_font::kCellHeight;  // 400

// The sixteen text colours as the VGA's default palette shows them, 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The VGA's text mode runs at 70.086 frames a second (25.175 MHz over 800 x
// 449 dots); blinking characters change every 16 frames, the cursor every 8.
inline constexpr double kFrameNs = 800.0 * 449.0 * 1e9 / 25'175'000.0;  // 14.268 ms
inline constexpr int kBlinkFrames = 16;
inline constexpr int kCursorFrames = 8;
// The underline cursor: scan lines 13 and 14 of the 16, the eight glyph columns.
inline constexpr int kCursorFirstLine = 13;
inline constexpr int kCursorLastLine = 14;

// What blinks shows at one moment: blinking characters (or only their
// background), and the cursor (or not).
struct Phase {
  bool blink_on = true;
  bool cursor_on = true;
  bool operator==(const Phase&) const = default;
};

// The phase at monotonic time t, and the first time after t at which it
// changes (counted from time 0, as the VGA counts from power-on).
Phase phase_at(std::int64_t t_ns);
std::int64_t next_phase_change(std::int64_t t_ns);
// The start of the period of `frames` frames after the one that holds t:
// with kBlinkFrames the blink's next turn, with kCursorFrames the cursor's.
std::int64_t next_period(std::int64_t t_ns, int frames);

// The codes that show no glyph, only the background: 0, 32 and 255.
constexpr bool blank_code(std::uint8_t code) {
  return code == 0 || code == 32 || code == 255;
}
// Whether the blink changes how `cell` looks: it blinks and shows a glyph.
// A blinking blank shows its background in both phases, so it gives no
// reason to draw again.
bool blink_shows(const Cell& cell);

// A run of changed cells in one row: columns [col_from, col_to], 0-based.
struct Span {
  int row = 0;
  int col_from = 0;
  int col_to = 0;
};

// How a pixel is laid out: 0xAARRGGBB words (SDL's ARGB8888, the native
// tools), or the bytes R, G, B, A in memory (a browser's ImageData, read as
// a little-endian word 0xAABBGGRR).
enum class PixelFormat { kArgbWords, kRgbaBytes };

// The palette colour `colour` (0..15), opaque, in the format.
std::uint32_t palette_pixel(int colour, PixelFormat format);

class CellRenderer {
 public:
  explicit CellRenderer(PixelFormat format = PixelFormat::kArgbWords);

  // Draws every cell whose look differs from what the pixels show and returns
  // those cells, one span per changed row.
  const std::vector<Span>& draw(const ScreenBuffer& screen, const CursorState& cursor, Phase phase);
  // Forget what is drawn: the next draw redraws every cell.
  void invalidate();

  // 720x400 pixels in the renderer's format, row after row.
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  std::uint32_t pixel(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * kPixelWidth + x];
  }

  // Whether the last drawn screen changes with the phase: a blinking cell
  // that shows a glyph, or a visible cursor. Without either, nothing needs
  // redrawing until the screen itself changes.
  bool depends_on_phase() const { return blinking_ || cursor_shown_; }
  // The first time after t at which the last drawn screen looks different
  // by itself: the next turn of the cursor where one shows, else the next
  // turn of the blink where something blinks; -1 when neither.
  std::int64_t next_change(std::int64_t t_ns) const;

 private:
  // What one cell looks like: the glyph (0 when hidden by the blink), the two
  // colours and whether the cursor underlines it.
  struct Look {
    std::uint8_t code = 0;
    std::uint8_t fg = 0;
    std::uint8_t bg = 0;
    bool cursor = false;
    bool operator==(const Look&) const = default;
  };
  void draw_cell(int row, int col, const Look& look);

  std::array<std::uint32_t, 16> colours_{};
  std::vector<std::uint32_t> pixels_;
  std::array<Look, kScreenRows * kScreenCols> drawn_{};
  bool valid_ = false;
  bool blinking_ = false;
  bool cursor_shown_ = false;
  std::vector<Span> spans_;
};

// Where the picture goes in an output of `w` x `h` device pixels, centred
// with black borders. The PC screen's 4:3 shape (720x540 per step): the
// largest 4:3 rectangle that fits, shown by the sharp stretch. Square pixels:
// the largest whole multiple of 720x400, or the largest rectangle of that
// shape (sharp stretch) where the whole multiple leaves more than a quarter
// of the output black. Never smaller than one pixel.
struct PictureRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const PictureRect&) const = default;
};
PictureRect picture_rect(int w, int h, bool aspect_4_3);

}  // namespace render
