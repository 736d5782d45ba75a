// Reads a capture of the game's window back cell by cell. The window shows
// 720x400 pixels centred where render::picture_rect puts them (square pixels,
// F12; with --wide the 4:3 shape); each cell is two palette colours (exact
// where the picture is shown at least twice its size or by whole numbers).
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
  render::PictureRect rect;
  // The whole multiple it is shown at; 0 when stretched.
  int k = 0;
  // Pixel (x, y) of the 720x400 picture: the capture's pixel nearest to the
  // middle of where it is shown.
  std::uint32_t at(int x, int y) const {
    const long px = rect.x + (2L * x + 1) * rect.w / (2L * render::kPixelWidth);
    const long py = rect.y + (2L * y + 1) * rect.h / (2L * render::kPixelHeight);
    return image->at(static_cast<int>(px), static_cast<int>(py));
  }
};

// Where the window puts the picture in a capture of its whole output.
std::optional<Picture> find_picture(const tools::Image& image, bool wide) {
  const render::PictureRect r = render::picture_rect(image.width, image.height, wide);
  if (r.w < render::kPixelWidth / 2 || r.h < render::kPixelHeight / 2) return std::nullopt;
  const bool whole = r.w % render::kPixelWidth == 0 && r.h % render::kPixelHeight == 0 &&
                     r.w / render::kPixelWidth == r.h / render::kPixelHeight;
  return Picture{&image, r, whole ? r.w / render::kPixelWidth : 0};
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
      "usage: glim_window_check CAPTURE.png title|race|payout [--blink-off] [--wide]\n"
      "       glim_window_check CAPTURE.png --golden FILE [--blink-off]\n"
      "       glim_window_check CAPTURE.png --text ROW COL LEN\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // --wide anywhere: the capture shows the 4:3 shape.
  bool wide = false;
  for (int j = 1; j < argc; ++j) {
    if (std::strcmp(argv[j], "--wide") != 0) continue;
    wide = true;
    for (int m = j; m + 1 < argc; ++m) argv[m] = argv[m + 1];
    --argc;
    break;
  }
  if (argc < 3) return usage();
  tools::Image image;
  std::string error;
  if (!tools::read_png(argv[1], image, error)) {
    std::fprintf(stderr, "glim_window_check: %s\n", error.c_str());
    return 2;
  }
  const std::optional<Picture> pic = find_picture(image, wide);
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
  if (pic->k > 0) {
    std::printf("all 2000 cells as expected (scale %d)\n", pic->k);
  } else {
    std::printf("all 2000 cells as expected (stretched to %dx%d at %d,%d)\n", pic->rect.w,
                pic->rect.h, pic->rect.x, pic->rect.y);
  }
  return 0;
}
