// Reads a capture of the game's window back cell by cell. The window shows
// 720x400 pixels scaled by a whole number k and centred (square pixels, F12);
// each cell is 9k x 16k pixels of two palette colours.
//   glim_window_check CAPTURE.png title|race|payout [--blink-off]
//   glim_window_check CAPTURE.png --golden FILE [--blink-off]
//       compares every cell with the screen as the renderer draws it; prints
//       each differing cell with what the window shows; status 1 if any
//   glim_window_check CAPTURE.png --text ROW COL LEN
//       prints the characters the window shows there (UTF-8), one line
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/cp437.hpp"
#include "headless_screens.hpp"
#include "platform/render/cell_renderer.hpp"
#include "png_file.hpp"

namespace {

struct Picture {
  const tools::Image* image = nullptr;
  int k = 1;
  int x0 = 0;
  int y0 = 0;
  // Pixel (x, y) of the 720x400 picture: the middle of its k x k block.
  std::uint32_t at(int x, int y) const { return image->at(x0 + x * k + k / 2, y0 + y * k + k / 2); }
};

std::optional<Picture> find_picture(const tools::Image& image) {
  const int k = std::min(image.width / render::kPixelWidth, image.height / render::kPixelHeight);
  if (k < 1) return std::nullopt;
  return Picture{&image, k, (image.width - render::kPixelWidth * k) / 2,
                 (image.height - render::kPixelHeight * k) / 2};
}

int palette_index(std::uint32_t p) {
  for (int i = 0; i < 16; ++i)
    if ((p & 0xFFFFFF) == render::kPalette[static_cast<std::size_t>(i)]) return i;
  return -1;
}

// What one cell of the picture shows: the glyph code (32 for a blank cell),
// foreground and background colour; nothing when it is no glyph of the font
// in two palette colours.
struct Shown {
  int code = 32;
  int fg = 0;
  int bg = 0;
};

std::optional<Shown> decode_cell(const Picture& pic, int row, int col) {
  int colours[2] = {-1, -1};
  int pixel[vga_font::kCellHeight][vga_font::kCellWidth];
  for (int y = 0; y < vga_font::kCellHeight; ++y) {
    for (int x = 0; x < vga_font::kCellWidth; ++x) {
      const int c = palette_index(
          pic.at((col - 1) * vga_font::kCellWidth + x, (row - 1) * vga_font::kCellHeight + y));
      if (c < 0) return std::nullopt;
      if (colours[0] < 0 || colours[0] == c) {
        colours[0] = c;
      } else if (colours[1] < 0 || colours[1] == c) {
        colours[1] = c;
      } else {
        return std::nullopt;  // a third colour
      }
      pixel[y][x] = c;
    }
  }
  if (colours[1] < 0) return Shown{32, colours[0], colours[0]};
  // The printable codes first, so that a glyph found twice reads as a letter.
  for (int pass = 0; pass < 2; ++pass) {
    for (int code = 0; code < 256; ++code) {
      const bool printable = code >= 32 && code < 127;
      if (printable != (pass == 0)) continue;
      for (int f = 0; f < 2; ++f) {
        const int fg = colours[f];
        bool match = true;
        for (int y = 0; y < vga_font::kCellHeight && match; ++y)
          for (int x = 0; x < vga_font::kCellWidth && match; ++x)
            match =
                vga_font::cell_pixel(static_cast<std::uint8_t>(code), y, x) == (pixel[y][x] == fg);
        if (match) return Shown{code, fg, colours[1 - f]};
      }
    }
  }
  return std::nullopt;
}

std::string describe(const std::optional<Shown>& s) {
  if (!s) return "no glyph of the font";
  char buf[64];
  std::snprintf(buf, sizeof buf, "'%s' (code %d) in %d on %d",
                cp437_glyph_utf8(static_cast<std::uint8_t>(s->code)).c_str(), s->code, s->fg,
                s->bg);
  return buf;
}

int usage() {
  std::fputs(
      "usage: glim_window_check CAPTURE.png title|race|payout [--blink-off]\n"
      "       glim_window_check CAPTURE.png --golden FILE [--blink-off]\n"
      "       glim_window_check CAPTURE.png --text ROW COL LEN\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  tools::Image image;
  std::string error;
  if (!tools::read_png(argv[1], image, error)) {
    std::fprintf(stderr, "glim_window_check: %s\n", error.c_str());
    return 2;
  }
  const std::optional<Picture> pic = find_picture(image);
  if (!pic) {
    std::fprintf(stderr, "glim_window_check: a capture of %dx%d holds no 720x400 picture\n",
                 image.width, image.height);
    return 1;
  }

  if (std::strcmp(argv[2], "--text") == 0) {
    if (argc != 6) return usage();
    const int row = std::atoi(argv[3]);
    const int col = std::atoi(argv[4]);
    const int len = std::atoi(argv[5]);
    if (row < 1 || row > kScreenRows || col < 1 || len < 0 || col + len - 1 > kScreenCols) {
      return usage();
    }
    std::string text;
    for (int c = col; c < col + len; ++c) {
      const std::optional<Shown> s = decode_cell(*pic, row, c);
      text += s ? cp437_glyph_utf8(static_cast<std::uint8_t>(s->code)) : "?";
    }
    std::printf("%s\n", text.c_str());
    return 0;
  }

  std::optional<ScreenBuffer> expected;
  int i = 3;
  if (std::strcmp(argv[2], "--golden") == 0) {
    if (argc < 4) return usage();
    expected = tools::read_golden_screen(argv[3]);
    i = 4;
  } else {
    expected = tools::headless_screen(argv[2]);
  }
  if (!expected) {
    std::fprintf(stderr, "glim_window_check: no expected screen '%s'\n", argv[i - 1]);
    return 2;
  }
  render::Phase phase;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--blink-off") != 0) return usage();
    phase.blink_on = false;
  }
  render::CellRenderer renderer;
  CursorState hidden;
  hidden.visible = false;
  renderer.draw(*expected, hidden, phase);
  int differing = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      bool same = true;
      for (int y = 0; y < vga_font::kCellHeight && same; ++y) {
        for (int x = 0; x < vga_font::kCellWidth && same; ++x) {
          const int px = (col - 1) * vga_font::kCellWidth + x;
          const int py = (row - 1) * vga_font::kCellHeight + y;
          same = (pic->at(px, py) & 0xFFFFFF) == (renderer.pixel(px, py) & 0xFFFFFF);
        }
      }
      if (same) continue;
      if (++differing <= 20) {
        const Cell& want = expected->at(row, col);
        std::printf("row %d, column %d: expected '%s' (code %d) in %d on %d%s, window shows %s\n",
                    row, col, cp437_glyph_utf8(want.ch).c_str(), want.ch,
                    attr_foreground(want.attr), attr_background(want.attr),
                    attr_blink(want.attr) ? " blinking" : "",
                    describe(decode_cell(*pic, row, col)).c_str());
      }
    }
  }
  if (differing > 0) {
    std::printf("%d of 2000 cells differ\n", differing);
    return 1;
  }
  std::printf("all 2000 cells as expected (scale %d)\n", pic->k);
  return 0;
}
