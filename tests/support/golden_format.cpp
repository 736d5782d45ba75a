#include <cstdio>

#include "console/cp437.hpp"
#include "support/golden.hpp"

namespace test {

std::string screen_to_golden(const ScreenBuffer& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) out += cp437_glyph_utf8(screen.at(row, col).ch);
    out += '\n';
  }
  out += "--\n";
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", screen.at(row, col).attr);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

}  // namespace test
