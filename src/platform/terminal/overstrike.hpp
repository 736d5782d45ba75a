// Where bright colours are bold (terminals with eight colours), some
// terminals draw a bold glyph twice, one pixel apart (xterm without a bold
// font): the second copy reaches a pixel into the cell to its right, which
// the terminal cleans only when that cell is written again. A glyph drawn
// over leaves that pixel behind as a thin line in a cell that has not
// changed; the rows where that happens are written again whole.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "console/console.hpp"

namespace platform {

// The rows (1-based, in order) in which a cell that `shown` holds as a bold
// glyph (`bold` of its attribute, and no blank code) changes in
// `next`.
std::vector<int> overstruck_rows(const ScreenBuffer& shown, const ScreenBuffer& next,
                                 const std::function<bool(std::uint8_t attr)>& bold);

}  // namespace platform
