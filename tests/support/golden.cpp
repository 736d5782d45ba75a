/*
 * Checks a rendered screen against a stored text file, or rewrites that file when the environment
 * asks for it. Both sides are compared as text in the golden format: split into lines, glyph rows
 * cut into cells, and attributes taken as digit pairs from the second half.
 */
#include "support/golden.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/cp437.hpp"

namespace test {

namespace {

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  // A final newline adds no empty line: "a\nb\n" gives two lines, so it does not upset the line
  // count compared later.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The glyphs of one UTF-8 line, one string per cell.
std::vector<std::string> utf8_cells(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < line.size();) {
    const Utf8Char c = decode_utf8(std::string_view(line).substr(i));
    // A byte that does not decode becomes a cell of its own, so the loop still advances.
    const std::size_t n = c.status == Utf8Char::Status::kChar ? c.length : 1;
    cells.push_back(line.substr(i, n));
    i += n;
  }
  return cells;
}

}  // namespace

void expect_golden_screen(const ScreenBuffer& screen, const std::string& name) {
  const std::string path = std::string(GLIM_GOLDEN_DIR) + "/" + name + ".txt";
  const std::string actual = screen_to_golden(screen);
  const char* update = std::getenv("GLIM_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path) << actual;
    return;
  }
  std::ifstream file(path);
  ASSERT_TRUE(file) << "no golden screen " << path;
  std::stringstream expected;
  expected << file.rdbuf();
  const std::vector<std::string> want = split_lines(expected.str());
  const std::vector<std::string> got = split_lines(actual);
  // Equal line counts keep the row indexes into the file's lines within range below.
  ASSERT_EQ(want.size(), got.size()) << path << " is not a golden screen";
  int differences = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    const std::vector<std::string> w = utf8_cells(want[row]);
    const std::vector<std::string> g = utf8_cells(got[row]);
    // Skips the glyph rows and the "--" line: with 25 rows, row 0 has its attributes at index 26.
    const std::string& wa = want[row + kScreenRows + 1];
    const std::string& ga = got[row + kScreenRows + 1];
    for (int col = 0; col < kScreenCols; ++col) {
      const std::string wc = col < static_cast<int>(w.size()) ? w[col] : "?";
      // Two digits per cell: column 5 is at characters 10 and 11.
      const std::string wattr = wa.substr(2 * col, 2);
      const std::string gattr = ga.substr(2 * col, 2);
      if (wc != g[col] || wattr != gattr) {
        // Reports stop after 20 cells, but the count goes on for the final check.
        if (++differences <= 20) {
          ADD_FAILURE() << name << ": row " << row + 1 << ", column " << col + 1 << ": expected '"
                        << wc << "' attr " << wattr << ", got '" << g[col] << "' attr " << gattr;
        }
      }
    }
  }
  EXPECT_EQ(differences, 0) << name << ": cells differ from " << path;
}

}  // namespace test
