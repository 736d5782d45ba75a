// What the page reads from module memory: the presented cells and cursor,
// and the picture the cell renderer makes of them.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "platform/render/calm_screen.hpp"
#include "platform/render/cell_renderer.hpp"

namespace web {

struct Shown {
  // Row by row, two bytes a cell: the code page 437 code, then the attribute.
  std::uint8_t cells[2 * kScreenRows * kScreenCols] = {};
  // Row 1..25, column 1..80, visible 0 or 1.
  std::int32_t cursor[3] = {1, 1, 1};
  std::uint32_t presents = 0;
};

Shown& shown_state();

// The shown cells as the PC's text screen shows them: 720 x 400 pixels in
// the bytes R, G, B, A (an ImageData's layout), drawn by the one cell
// renderer with the blink and cursor phase of a moment.
struct Picture {
  render::CellRenderer renderer{render::PixelFormat::kRgbaBytes};
  // What the last draw changed, in cells: first row, last row, first column,
  // last column (0-based; rows -1 when nothing changed), then the phase it
  // drew (bit 0 the blink on, bit 1 the cursor on).
  std::int32_t changed[5] = {-1, -1, -1, -1, 3};
  // When the picture next changes by itself (a blink, the cursor), in the
  // page's milliseconds; -1 when nothing on it blinks.
  double next_change_ms = -1;
  // For a visitor who asks for reduced motion: what flashes held steady,
  // the blink and the cursor drawn steady.
  bool calm = false;
  render::CalmScreen calm_screen;
};

Picture& picture();
// Draws the shown cells at `t_ms` (performance.now) into the picture;
// whether any cell changed.
bool draw_picture(double t_ms);
// Draw every cell afresh with the next draw.
void invalidate_picture();

}  // namespace web
