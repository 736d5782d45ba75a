// The texts of the three instruction pages: lines of code page 437 text, each
// with the screen row it stands on. All lines start at column 8.
#pragma once

#include <span>

namespace instructions {

struct PageLine {
  int row;
  const char* text;
};

inline constexpr int kPageCount = 3;
inline constexpr int kPageColumn = 8;

// The lines of page 1..3, top to bottom; no lines for any other number.
std::span<const PageLine> page_lines(int page);

}  // namespace instructions
