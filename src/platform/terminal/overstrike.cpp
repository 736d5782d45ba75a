/*
 * Compares two screens cell by cell, leaving a row at its first hit so that it is listed once.
 */
#include "platform/terminal/overstrike.hpp"

#include "platform/render/cell_renderer.hpp"

namespace platform {

std::vector<int> overstruck_rows(const ScreenBuffer& shown, const ScreenBuffer& next,
                                 const std::function<bool(std::uint8_t attr)>& bold) {
  std::vector<int> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& was = shown.at(row, col);
      // Only the old cell's look counts: a blank turning into a bold glyph does not.
      if (!render::blank_code(was.ch) && !(was == next.at(row, col)) && bold(was.attr)) {
        rows.push_back(row);
        break;
      }
    }
  }
  return rows;
}

}  // namespace platform
