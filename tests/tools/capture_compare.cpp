/*
 * Turns the text of a terminal capture into a grid of cells and checks that grid against a screen.
 * The parser walks the bytes once, carrying one colour state that escape sequences change and that
 * is stamped on every glyph read. The comparison translates each expected cell into the terminal's
 * colour numbers for the chosen palette and gathers the differences as lines of text. The command
 * line entry ties the two together and turns the result into an exit status.
 */
#include "capture_compare.hpp"

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "console/cp437.hpp"
#include "platform/terminal/colours.hpp"
#include "support/golden.hpp"

namespace tools {

namespace {

using namespace platform::terminal_colours;

struct Sgr {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
};

// Parameters work from left to right on the state left by earlier sequences, so 0;1;34 resets,
// then sets bold and foreground 4. Codes not listed here change nothing.
void apply_sgr(Sgr& s, const std::vector<int>& params) {
  if (params.empty()) {
    s = Sgr{};
    return;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      s = Sgr{};
    } else if (p == 1) {
      s.bold = true;
    } else if (p == 22) {
      s.bold = false;
    } else if (p == 5 || p == 6) {
      s.blink = true;
    } else if (p == 25) {
      s.blink = false;
    } else if (p >= 30 && p <= 37) {
      s.fg = p - 30;
    } else if (p >= 40 && p <= 47) {
      s.bg = p - 40;
    } else if (p >= 90 && p <= 97) {
      // Bright colours become 8 to 15, so 94 gives 12, the same number that 38;5;12 gives and the
      // form compare_capture expects for kSixteen.
      s.fg = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      s.bg = p - 100 + 8;
    } else if (p == 39) {
      s.fg = -1;
    } else if (p == 49) {
      s.bg = -1;
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      (p == 38 ? s.fg : s.bg) = params[i + 2];
      // Steps over the 5 and the colour number. Otherwise 38;5;1 would go on to read 5 as blink
      // and 1 as bold.
      i += 2;
    } else if ((p == 38 || p == 48) && i + 4 < params.size() && params[i + 1] == 2) {
      (p == 38 ? s.fg : s.bg) = 1000;  // direct RGB: never what we send
      i += 4;
    }
  }
}

// Decodes one UTF-8 character at `i`, advancing it; a byte that starts none
// is U+FFFD.
char32_t next_utf8(const std::string& t, std::size_t& i) {
  const Utf8Char c = decode_utf8(std::string_view(t).substr(i));
  if (c.status != Utf8Char::Status::kChar) {
    // Moves on by a single byte, so the caller's loop still advances and the next byte gets its
    // own try as the start of a character.
    ++i;
    return U'\uFFFD';
  }
  i += c.length;
  return c.code_point;
}

std::string describe(const CapturedCell& c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "'%s' fg %d bg %d%s%s", unicode_to_utf8(c.glyph).c_str(), c.fg,
                c.bg, c.bold ? " bold" : "", c.blink ? " blink" : "");
  return buf;
}

// A no-break space draws nothing either, so its foreground does not matter.
bool blank(char32_t g) {
  return g == U' ' || g == 0x00A0;
}

}  // namespace

Capture parse_capture(const std::string& text) {
  Capture rows(1);
  // Lives outside the loop because colours set on one line stay in force on the next until a
  // sequence changes them.
  Sgr s;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      std::vector<int> params;
      int value = 0;
      bool have = false;
      while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                 text[i] == ';' || text[i] == ':')) {
        // A colon separates like a semicolon, and an empty parameter counts as 0.
        if (text[i] == ';' || text[i] == ':') {
          params.push_back(have ? value : 0);
          value = 0;
          have = false;
        } else {
          value = value * 10 + (text[i] - '0');
          have = true;
        }
        ++i;
      }
      // The last parameter has no separator after it: "1;" gives 1 and 0. A bare ESC[m leaves the
      // list empty, which apply_sgr takes as a reset.
      if (have || !params.empty()) params.push_back(have ? value : 0);
      if (i < text.size() && text[i] == 'm') apply_sgr(s, params);
      ++i;
    } else if (c == '\x1b') {
      i += 2;  // other escapes carry no cell
    } else {
      const char32_t g = next_utf8(text, i);
      rows.back().push_back(CapturedCell{g, s.fg, s.bg, s.bold, s.blink});
    }
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::vector<std::string> compare_capture(const ScreenBuffer& expected, const Capture& capture,
                                         Palette palette, const WindowSize* window) {
  std::vector<std::string> diffs;
  // In a larger window the screen stands in the middle.
  const int top = window != nullptr ? std::max(0, (window->rows - kScreenRows) / 2) : 0;
  // A 100x30 window gives left 10 and top 2, the odd row going below. A window smaller than the
  // screen gives 0, not a negative offset.
  const int left = window != nullptr ? std::max(0, (window->cols - kScreenCols) / 2) : 0;
  const int black = palette == Palette::kXterm256 ? vga_to_xterm256(0) : vga_to_ansi(0);
  // Keeps the first 40 differences and then one "...", so the size of the list is not a full
  // count.
  auto report = [&](int row, int col, const std::string& want, const CapturedCell& got) {
    if (diffs.size() < 40) {
      diffs.push_back("row " + std::to_string(row) + " col " + std::to_string(col) + ": want " +
                      want + ", got " + describe(got));
    } else if (diffs.size() == 40) {
      diffs.push_back("...");
    }
  };
  // The game draws the blink itself: a blinking cell shows its glyph or,
  // in the off phase, its background only, never the terminal's blink
  // attribute; every blinking cell of one capture is in the same phase.
  int blink_shown = 0;
  int blink_hidden = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      Cell cell = expected.at(row, col);
      const int y = row + top;
      const int x = col + left;
      const bool have_cell =
          y <= static_cast<int>(capture.size()) && x <= static_cast<int>(capture[y - 1].size());
      // A blinking cell whose glyph is blank looks the same in both phases, so it says nothing
      // about the phase and is not counted.
      if (attr_blink(cell.attr) && !blank(kCp437ToUnicode[cell.ch])) {
        const bool hidden = !have_cell || blank(capture[y - 1][x - 1].glyph);
        ++(hidden ? blink_hidden : blink_shown);
        // Changes the local copy, so the checks below expect a blank on the cell's own background.
        if (hidden) cell.ch = ' ';
      }
      CapturedCell want;
      want.glyph = kCp437ToUnicode[cell.ch];
      const int fg = attr_foreground(cell.attr);
      const int bg = attr_background(cell.attr);
      // A bright foreground is its own index in the 256 colours, the base colour plus 8 in the
      // sixteen, and the base colour with bold in the ANSI palette. Bold stays false for the first
      // two, so a bold glyph there is a difference.
      if (palette == Palette::kXterm256) {
        want.fg = vga_to_xterm256(fg);
        want.bg = vga_to_xterm256(bg);
      } else if (palette == Palette::kSixteen) {
        want.fg = vga_to_ansi(fg) + (vga_is_bright(fg) ? 8 : 0);
        want.bg = vga_to_ansi(bg);
      } else {
        want.fg = vga_to_ansi(fg);
        want.bg = vga_to_ansi(bg);
        want.bold = vga_is_bright(fg);
      }
      const bool have = have_cell;
      const CapturedCell got = have ? capture[y - 1][x - 1] : CapturedCell{};
      // tmux leaves erased cells at a line's end out of a capture (their
      // colour cannot be read back): they must be blanks.
      bool same = have ? got.glyph == want.glyph && got.bg == want.bg : blank(want.glyph);
      if (have && same && !blank(want.glyph)) {
        same = got.fg == want.fg && got.bold == want.bold;
      }
      if (have && got.blink) same = false;
      if (!same) report(row, col, describe(want), got);
    }
  }
  // Added directly, so it appears even when the list above is already full.
  if (blink_shown > 0 && blink_hidden > 0) {
    diffs.push_back("blinking cells in both phases: " + std::to_string(blink_shown) + " shown, " +
                    std::to_string(blink_hidden) + " hidden");
  }
  // Walks the captured cells outside the screen's rectangle. Rows and columns reported here count
  // from the window's corner, those above from the screen's.
  if (window != nullptr) {
    for (std::size_t r = 0; r < capture.size(); ++r) {
      for (std::size_t c = 0; c < capture[r].size(); ++c) {
        const int y = static_cast<int>(r) - top;
        const int x = static_cast<int>(c) - left;
        if (y >= 0 && y < kScreenRows && x >= 0 && x < kScreenCols) continue;
        const CapturedCell& got = capture[r][c];
        if (!blank(got.glyph) || got.bg != black) {
          report(static_cast<int>(r + 1), static_cast<int>(c + 1), "blank on black", got);
        }
      }
    }
  }
  return diffs;
}

// Returns 0 for a match or a printed screen, 1 for differences and 2 for a file that cannot be
// read.
int screen_tool_main(const ScreenBuffer& screen, int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--compare") != 0) {
    std::fputs(test::screen_to_golden(screen).c_str(), stdout);
    return 0;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  Palette palette = Palette::kXterm256;
  WindowSize window;
  bool outside = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ansi") == 0) palette = Palette::kAnsi;
    if (std::strcmp(argv[i], "--sixteen") == 0) palette = Palette::kSixteen;
    // Both numbers must parse: "100x30" sets 100 columns and 30 rows, and the size argument is
    // then skipped.
    if (std::strcmp(argv[i], "--outside") == 0 && i + 1 < argc &&
        std::sscanf(argv[i + 1], "%dx%d", &window.cols, &window.rows) == 2) {
      outside = true;
      ++i;
    }
  }
  const std::vector<std::string> diffs =
      compare_capture(screen, parse_capture(text.str()), palette, outside ? &window : nullptr);
  for (const std::string& d : diffs) std::printf("%s\n", d.c_str());
  if (!diffs.empty()) {
    std::printf("%zu differing cells (first ones shown)\n", diffs.size());
    return 1;
  }
  std::printf("screen matches\n");
  return 0;
}

}  // namespace tools
