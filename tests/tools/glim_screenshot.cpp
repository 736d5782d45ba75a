// Renders a screen of the headless platform through the window's renderer
// into a PNG: the README's screenshots and the window tests' expectations.
//   glim_screenshot title|race|payout OUT.png [--scale N] [--blink-off]
//   glim_screenshot --golden FILE OUT.png [--scale N] [--blink-off]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "headless_screens.hpp"
#include "platform/render/cell_renderer.hpp"
#include "png_file.hpp"

namespace {

// Returns 2 so that main can print the usage and leave in one statement; other failures give 1.
int usage() {
  std::fputs(
      "usage: glim_screenshot title|race|payout OUT.png [--scale N] [--blink-off]\n"
      "       glim_screenshot --golden FILE OUT.png [--scale N] [--blink-off]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Moved past the words that choose the screen, so the output path and then the options are read
  // from there.
  int i = 1;
  std::optional<ScreenBuffer> screen;
  if (argc > 2 && std::strcmp(argv[1], "--golden") == 0) {
    screen = tools::read_golden_screen(argv[2]);
    if (!screen) {
      std::fprintf(stderr, "glim_screenshot: %s is no golden screen\n", argv[2]);
      return 1;
    }
    i = 3;
  } else if (argc > 1) {
    screen = tools::headless_screen(argv[1]);
    if (!screen) {
      std::fprintf(stderr, "glim_screenshot: no screen '%s'\n", argv[1]);
      // An unknown name with no output path after it counts as wrong usage; with one, only the
      // name is wrong.
      return argc > 2 ? 1 : usage();
    }
    i = 2;
  }
  // Catches a run with no arguments and one without an output path.
  if (!screen || i >= argc) return usage();
  const std::string out = argv[i++];
  int scale = 1;
  render::Phase phase;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--blink-off") == 0) {
      phase.blink_on = false;
    } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = std::atoi(argv[++i]);
      // std::atoi gives 0 for text that is no number, so the range check turns that away too.
      if (scale < 1 || scale > 8) return usage();
    } else {
      return usage();
    }
  }
  render::CellRenderer renderer;
  CursorState hidden;
  hidden.visible = false;
  renderer.draw(*screen, hidden, phase);
  tools::Image image;
  image.width = render::kPixelWidth * scale;
  image.height = render::kPixelHeight * scale;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  // Each picture pixel becomes a square of scale by scale: at scale 2, image columns 4 and 5 both
  // read picture column 2.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels[static_cast<std::size_t>(y) * image.width + x] =
          renderer.pixel(x / scale, y / scale);
  std::string error;
  if (!tools::write_png(out, image, error)) {
    std::fprintf(stderr, "glim_screenshot: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
