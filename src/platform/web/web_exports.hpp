// What the page reads from module memory: the presented cells and cursor.
#pragma once

#include <cstdint>

#include "console/console.hpp"

namespace web {

struct Shown {
  // Row by row, two bytes a cell: the code page 437 code, then the attribute.
  std::uint8_t cells[2 * kScreenRows * kScreenCols] = {};
  // Row 1..25, column 1..80, visible 0 or 1.
  std::int32_t cursor[3] = {1, 1, 1};
  std::uint32_t presents = 0;
};

Shown& shown_state();

}  // namespace web
