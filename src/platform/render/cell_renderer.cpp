/*
 * Turns a text screen into pixels and works out when the blink and the cursor next change that
 * picture. Time is cut into periods of whole frames counted from 0, and a period's parity decides
 * what shows. CellRenderer remembers the look last painted in each cell, so a draw repaints just
 * the cells that differ and notes whether anything in them depends on time. The caller asks for
 * the next change after a draw, since the answer rests on those notes.
 */
#include "platform/render/cell_renderer.hpp"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Which period of `frames` frames holds time t, counted from time 0.
std::int64_t period_of(std::int64_t t_ns, int frames) {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(t_ns) / (kFrameNs * frames)));
}

std::int64_t period_start(std::int64_t period, int frames) {
  // Rounded up to the first whole nanosecond inside the period, since its true edge is a fraction.
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(period) * kFrameNs * frames));
}

}  // namespace

std::int64_t next_period(std::int64_t t_ns, int frames) {
  const std::int64_t period = period_of(t_ns, frames);
  std::int64_t next = period_start(period + 1, frames);
  // Rounding at a period's edge: never report a time at or before t.
  while (next <= t_ns || period_of(next, frames) == period) next += 1;
  return next;
}

bool blink_shows(const Cell& cell) {
  return attr_blink(cell.attr) && !blank_code(cell.ch);
}

Phase phase_at(std::int64_t t_ns) {
  // Even periods show, odd ones hide: at 300 ms the blink is in period 1 (off) and the cursor in
  // period 2 (on).
  return Phase{period_of(t_ns, kBlinkFrames) % 2 == 0, period_of(t_ns, kCursorFrames) % 2 == 0};
}

std::int64_t next_phase_change(std::int64_t t_ns) {
  // The cursor's periods are half the blink's, so every blink change is one.
  std::int64_t next = period_start(period_of(t_ns, kCursorFrames) + 1, kCursorFrames);
  // Rounding at a period's edge: never report a time at or before t.
  while (next <= t_ns || phase_at(next) == phase_at(t_ns)) next += 1;
  return next;
}

std::uint32_t palette_pixel(int colour, PixelFormat format) {
  const std::uint32_t rgb = kPalette[static_cast<std::size_t>(colour & 15)];
  if (format == PixelFormat::kArgbWords) return kOpaque | rgb;
  const std::uint32_t r = (rgb >> 16) & 0xFFu;
  const std::uint32_t g = (rgb >> 8) & 0xFFu;
  const std::uint32_t b = rgb & 0xFFu;
  // Red and blue change places: 0xAA5500 becomes 0xFF0055AA.
  return kOpaque | (b << 16) | (g << 8) | r;
}

std::int64_t CellRenderer::next_change(std::int64_t t_ns) const {
  // Tested before the blink, which would miss the cursor's turn halfway through a blink period.
  if (cursor_shown_) return next_period(t_ns, kCursorFrames);
  if (blinking_) return next_period(t_ns, kBlinkFrames);
  return -1;
}

CellRenderer::CellRenderer(PixelFormat format)
    : pixels_(static_cast<std::size_t>(kPixelWidth) * kPixelHeight, kOpaque) {
  for (int c = 0; c < 16; ++c) colours_[static_cast<std::size_t>(c)] = palette_pixel(c, format);
}

void CellRenderer::invalidate() {
  valid_ = false;
}

const std::vector<Span>& CellRenderer::draw(const ScreenBuffer& screen, const CursorState& cursor,
                                            Phase phase) {
  spans_.clear();
  blinking_ = false;
  cursor_shown_ = cursor.visible;
  for (int row = 0; row < kScreenRows; ++row) {
    int from = -1;
    int to = -1;
    for (int col = 0; col < kScreenCols; ++col) {
      const Cell& cell = screen.cells[static_cast<std::size_t>(row * kScreenCols + col)];
      Look look;
      look.fg = attr_foreground(cell.attr);
      look.bg = attr_background(cell.attr);
      look.code = cell.ch;
      if (attr_blink(cell.attr)) {
        // Noted in the hidden phase too, or next_change would report nothing and the glyph would
        // stay hidden.
        blinking_ = blinking_ || blink_shows(cell);
        if (!phase.blink_on) look.code = 0;
      }
      // The cursor counts rows and columns from 1, the cells from 0.
      look.cursor =
          cursor.visible && phase.cursor_on && cursor.row == row + 1 && cursor.col == col + 1;
      Look& drawn = drawn_[static_cast<std::size_t>(row * kScreenCols + col)];
      if (valid_ && drawn == look) continue;
      drawn = look;
      draw_cell(row, col, look);
      if (from < 0) from = col;
      // Unchanged cells in between join the span: changes in columns 3 and 10 give 3 to 10.
      to = col;
    }
    if (from >= 0) spans_.push_back(Span{row, from, to});
  }
  valid_ = true;
  return spans_;
}

void CellRenderer::draw_cell(int row, int col, const Look& look) {
  const std::uint32_t fg = colours_[look.fg];
  const std::uint32_t bg = colours_[look.bg];
  const int x0 = col * vga_font::kCellWidth;
  for (int line = 0; line < vga_font::kCellHeight; ++line) {
    std::uint16_t bits = vga_font::cell_row_bits(look.code, line);
    // Bits 8 to 1 of the nine; bit 0, the rightmost column, keeps the glyph's own value.
    if (look.cursor && line >= kCursorFirstLine && line <= kCursorLastLine) bits |= 0x1FE;
    std::uint32_t* out =
        &pixels_[static_cast<std::size_t>(row * vga_font::kCellHeight + line) * kPixelWidth + x0];
    for (int x = 0; x < vga_font::kCellWidth; ++x) {
      out[x] = ((bits >> (vga_font::kCellWidth - 1 - x)) & 1u) ? fg : bg;
    }
  }
}

PictureRect picture_rect(int w, int h, bool aspect_4_3) {
  const int pw = kPixelWidth;
  const int ph = aspect_4_3 ? kPixelWidth * 3 / 4 : kPixelHeight;
  // The largest rectangle of the picture's shape.
  int dw = 0;
  int dh = 0;
  // Compares the shapes by cross-multiplying: 1920x1080 at 4:3 is too wide, so the height fills
  // and the width becomes 1440.
  if (static_cast<long>(w) * ph <= static_cast<long>(h) * pw) {
    dw = w;
    dh = static_cast<int>(static_cast<long>(w) * ph / pw);
  } else {
    dh = h;
    dw = static_cast<int>(static_cast<long>(h) * pw / ph);
  }
  if (!aspect_4_3) {
    // A whole multiple where it covers at least three quarters of the output.
    const int k = std::min(w / pw, h / ph);
    // 1440x900 takes the double size, 1440x800; in 1920x1080 that covers too little, so 1920x1066
    // stays.
    if (k >= 1 && 4L * (pw * k) * (ph * k) >= 3L * w * h) {
      dw = pw * k;
      dh = ph * k;
    }
  }
  // The division can round a side down to 0, as for an output 1 wide and 100 high.
  dw = std::max(1, dw);
  dh = std::max(1, dh);
  return PictureRect{(w - dw) / 2, (h - dh) / 2, dw, dh};
}

}  // namespace render
