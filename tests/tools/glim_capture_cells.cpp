// Prints a tmux capture (capture-pane -p -e -N) as one line of cells per row:
// each cell as its code point, foreground, background, bold and blink, so two
// captures compare row by row whatever escape sequences tmux chose. A blank
// shows only its background, so its foreground is left out; a cell erased to
// the terminal's default background counts as black, the game's background
// (xterm colour 16), and blank black cells at a row's end are left out.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "capture_compare.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glim_capture_cells CAPTURE-FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  for (const auto& row : tools::parse_capture(text.str())) {
    auto bg = [](const tools::CapturedCell& c) { return c.bg == -1 ? 16 : c.bg; };
    std::size_t n = row.size();
    while (n > 0 && row[n - 1].glyph == U' ' && bg(row[n - 1]) == 16 && !row[n - 1].blink) --n;
    for (std::size_t i = 0; i < n; ++i) {
      const tools::CapturedCell& c = row[i];
      if (c.glyph == U' ') {
        std::printf("blank/%d/%d ", bg(c), c.blink);
      } else {
        std::printf("%X/%d/%d/%d%d ", static_cast<unsigned>(c.glyph), c.fg, bg(c), c.bold, c.blink);
      }
    }
    std::printf("\n");
  }
  return 0;
}
