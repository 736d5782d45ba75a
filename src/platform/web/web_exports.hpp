// What the page reads from module memory: the presented cells and cursor,
// the picture the cell renderer makes of them and the screen's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "platform/render/calm_screen.hpp"
#include "platform/render/cell_renderer.hpp"

namespace web {

// The last present, as the game made it: the page reads the cells row by
// row, two bytes a cell (the code page 437 code, then the attribute).
struct Shown {
  ScreenBuffer screen;
  CursorState cursor;
  std::uint32_t presents = 0;
};
static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 && offsetof(Cell, attr) == 1);
static_assert(sizeof(ScreenBuffer) == 2 * kScreenRows * kScreenCols);

Shown& shown_state();

// The shown screen's text, row by row (25 lines of 80 characters in UTF-8,
// each ended by a newline): what the page gives a screen reader.
const std::string& shown_text();

// The shown cells as the PC's text screen shows them: 720 x 400 pixels in
// the bytes R, G, B, A (an ImageData's layout), drawn by the one cell
// renderer with the blink and cursor phase of a moment.
struct Picture {
  render::CellRenderer renderer{render::PixelFormat::kRgbaBytes};
  // What the last draw changed: the number of spans, the phase it drew (bit 0
  // the blink on, bit 1 the cursor on), then each span as its row, first and
  // last column (0-based cells). A draw changes at most every cell, one span
  // a cell.
  std::int32_t changed[2 + 3 * kScreenRows * kScreenCols] = {0, 3};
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
