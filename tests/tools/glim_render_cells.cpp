// The cell renderer's picture of a screen given as cells, for tests that
// compare another front end's pixels with it (the web page's).
//   glim_render_cells ROW COL VISIBLE BLINK_ON CURSOR_ON < cells > picture
// Reads 4000 bytes (code page 437 code and attribute of each cell, row by
// row) and writes the 720 x 400 picture as bytes R, G, B, A, row by row.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/render/cell_renderer.hpp"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: glim_render_cells ROW COL VISIBLE BLINK_ON CURSOR_ON < cells > picture\n",
               stderr);
    return 2;
  }
  ScreenBuffer screen;
  std::vector<unsigned char> bytes(2 * screen.cells.size());
  if (std::fread(bytes.data(), 1, bytes.size(), stdin) != bytes.size()) {
    std::fputs("glim_render_cells: fewer than 4000 bytes of cells\n", stderr);
    return 1;
  }
  for (std::size_t i = 0; i < screen.cells.size(); ++i) {
    screen.cells[i] = Cell{bytes[2 * i], bytes[2 * i + 1]};
  }
  CursorState cursor;
  cursor.row = std::atoi(argv[1]);
  cursor.col = std::atoi(argv[2]);
  cursor.visible = std::atoi(argv[3]) != 0;
  const render::Phase phase{std::atoi(argv[4]) != 0, std::atoi(argv[5]) != 0};
  render::CellRenderer renderer(render::PixelFormat::kRgbaBytes);
  renderer.draw(screen, cursor, phase);
  const std::vector<std::uint32_t>& pixels = renderer.pixels();
  std::vector<unsigned char> out;
  out.reserve(pixels.size() * 4);
  for (const std::uint32_t p : pixels) {
    // kRgbaBytes: the word 0xAABBGGRR, written byte by byte whatever the
    // machine's byte order.
    out.push_back(static_cast<unsigned char>(p & 0xFF));
    out.push_back(static_cast<unsigned char>((p >> 8) & 0xFF));
    out.push_back(static_cast<unsigned char>((p >> 16) & 0xFF));
    out.push_back(static_cast<unsigned char>(p >> 24));
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
