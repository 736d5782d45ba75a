// The window's renderer: every golden screen drawn to pixels and read back
// cell by cell against the font's own bitmaps (glyph, foreground, background,
// blink phase, cursor); only changed cells are redrawn; the VGA's blink rates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/font/vga_font.hpp"
#include "platform/render/cell_renderer.hpp"
#include "support/golden.hpp"

namespace {

using render::CellRenderer;
using render::Phase;

std::uint32_t rgb(int colour) {
  return 0xFF000000u | render::kPalette[static_cast<std::size_t>(colour)];
}

// The pixel the PC shows at (x, y) of cell (row, col), from the font's bitmap
// and the cell's attribute alone.
std::uint32_t pc_pixel(const ScreenBuffer& s, const CursorState& cursor, Phase phase, int row,
                       int col, int x, int y) {
  const Cell& c = s.at(row, col);
  const int fg = c.attr & 0x0F;
  const int bg = (c.attr >> 4) & 0x07;
  const bool blink = (c.attr & 0x80) != 0;
  const bool under_cursor = cursor.visible && phase.cursor_on && cursor.row == row &&
                            cursor.col == col && (y == 13 || y == 14) && x < 8;
  if (under_cursor) return rgb(fg);
  if (blink && !phase.blink_on) return rgb(bg);
  const int bits = vga_font::glyph_rows(c.ch)[static_cast<std::size_t>(y)];
  const bool lit =
      x < 8 ? ((bits >> (7 - x)) & 1) != 0 : (c.ch >= 0xC0 && c.ch <= 0xDF && (bits & 1) != 0);
  return rgb(lit ? fg : bg);
}

// Cells whose pixels differ from the PC's, as "row,col" texts (at most 10).
std::vector<std::string> differing_cells(const CellRenderer& r, const ScreenBuffer& s,
                                         const CursorState& cursor, Phase phase) {
  std::vector<std::string> out;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      bool same = true;
      for (int y = 0; y < 16 && same; ++y)
        for (int x = 0; x < 9 && same; ++x)
          same = r.pixel((col - 1) * 9 + x, (row - 1) * 16 + y) ==
                 pc_pixel(s, cursor, phase, row, col, x, y);
      if (!same && out.size() < 10) out.push_back(std::to_string(row) + "," + std::to_string(col));
    }
  }
  return out;
}

ScreenBuffer golden(const std::string& name) {
  std::ifstream file(std::string(GLIM_GOLDEN_DIR) + "/" + name + ".txt");
  std::stringstream text;
  text << file.rdbuf();
  const std::optional<ScreenBuffer> s = test::screen_from_golden(text.str());
  EXPECT_TRUE(s.has_value()) << name;
  return s.value_or(ScreenBuffer{});
}

// Every colour pair, blinking or not, every code: 2000 cells cover all 256
// codes with many attributes.
ScreenBuffer every_code_and_attribute() {
  ScreenBuffer s;
  for (int i = 0; i < kScreenRows * kScreenCols; ++i)
    s.cells[static_cast<std::size_t>(i)] = Cell{static_cast<std::uint8_t>(i % 256),
                                                static_cast<std::uint8_t>((i * 7 + i / 256) % 256)};
  return s;
}

TEST(WindowRender, GoldenScreensMatchTheFontCellByCell) {
  const CursorState hidden{1, 1, false};
  const std::vector<std::pair<std::string, ScreenBuffer>> screens = {
      {"title_screen", golden("title_screen")},
      {"title_menu", golden("title_menu")},
      {"race_screen_start", golden("race_screen_start")},
      {"instructions_page1", golden("instructions_page1")},
      {"instructions_page2", golden("instructions_page2")},
      {"instructions_page3", golden("instructions_page3")},
      {"every code and attribute", every_code_and_attribute()},
  };
  for (const auto& [name, screen] : screens) {
    for (const Phase phase : {Phase{true, true}, Phase{false, false}}) {
      CellRenderer r;
      r.draw(screen, hidden, phase);
      EXPECT_EQ(differing_cells(r, screen, hidden, phase), std::vector<std::string>{})
          << name << (phase.blink_on ? ", blink on" : ", blink off");
    }
  }
}

TEST(WindowRender, CursorIsAnUnderlineThatBlinks) {
  ScreenBuffer s = golden("title_menu");
  const CursorState cursor{20, 52, true};
  for (const Phase phase : {Phase{true, true}, Phase{true, false}}) {
    CellRenderer r;
    r.draw(s, cursor, phase);
    EXPECT_EQ(differing_cells(r, s, cursor, phase), std::vector<std::string>{});
    // Scan lines 13 and 14 of the cell in the cell's foreground while shown.
    const std::uint32_t fg = rgb(s.at(20, 52).attr & 0x0F);
    EXPECT_EQ(r.pixel(51 * 9 + 3, 19 * 16 + 13) == fg, phase.cursor_on);
    EXPECT_TRUE(r.depends_on_phase());
  }
}

TEST(WindowRender, OnlyChangedCellsAreRedrawn) {
  const CursorState hidden{1, 1, false};
  ScreenBuffer s = golden("race_screen_start");
  CellRenderer r;
  EXPECT_EQ(r.draw(s, hidden, Phase{}).size(), 25u);  // the first draw: every row
  EXPECT_TRUE(r.draw(s, hidden, Phase{}).empty());
  // Without a blinking cell or a cursor the phase changes nothing.
  EXPECT_FALSE(r.depends_on_phase());
  EXPECT_TRUE(r.draw(s, hidden, Phase{false, false}).empty());

  s.at(3, 10).ch = 'X';
  s.at(3, 12).attr = 0x1F;
  s.at(16, 70).ch = '7';
  const auto spans = r.draw(s, hidden, Phase{});
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].row, 2);
  EXPECT_EQ(spans[0].col_from, 9);
  EXPECT_EQ(spans[0].col_to, 11);
  EXPECT_EQ(spans[1].row, 15);
  EXPECT_EQ(spans[1].col_from, 69);
  EXPECT_EQ(spans[1].col_to, 69);
  EXPECT_EQ(differing_cells(r, s, hidden, Phase{}), std::vector<std::string>{});

  // A blinking glyph is redrawn when the blink turns, and only it.
  s.at(24, 5) = Cell{'W', 0x8F};
  r.draw(s, hidden, Phase{});
  EXPECT_TRUE(r.depends_on_phase());
  const auto blink = r.draw(s, hidden, Phase{false, true});
  ASSERT_EQ(blink.size(), 1u);
  EXPECT_EQ(blink[0].row, 23);
  EXPECT_EQ(blink[0].col_from, 4);
  EXPECT_EQ(blink[0].col_to, 4);
  EXPECT_EQ(differing_cells(r, s, hidden, Phase{false, true}), std::vector<std::string>{});

  // After invalidate the whole screen is drawn again.
  r.invalidate();
  EXPECT_EQ(r.draw(s, hidden, Phase{}).size(), 25u);
}

TEST(WindowRender, BlinkAndCursorKeepTheVgaRates) {
  // 70.086 frames a second: the blink turns every 16 frames (228.3 ms), the
  // cursor every 8 (114.1 ms).
  const double frame_ns = 800.0 * 449.0 * 1e9 / 25175000.0;
  EXPECT_EQ(render::phase_at(0), (Phase{true, true}));
  EXPECT_EQ(render::phase_at(static_cast<std::int64_t>(8 * frame_ns) + 1), (Phase{true, false}));
  EXPECT_EQ(render::phase_at(static_cast<std::int64_t>(16 * frame_ns) + 1), (Phase{false, true}));
  EXPECT_EQ(render::phase_at(static_cast<std::int64_t>(24 * frame_ns) + 1), (Phase{false, false}));
  EXPECT_EQ(render::phase_at(static_cast<std::int64_t>(32 * frame_ns) + 1), (Phase{true, true}));
  // Over ten seconds of changes: each comes 8 frames after the last, the phase
  // differs right at it and not just before.
  std::int64_t t = 5;
  for (int i = 0; i < 88; ++i) {
    const std::int64_t next = render::next_phase_change(t);
    ASSERT_GT(next, t);
    EXPECT_NE(render::phase_at(next), render::phase_at(next - 1)) << i;
    if (i > 0) {
      EXPECT_NEAR(static_cast<double>(next - t), 8 * frame_ns, 2.0) << i;
    }
    t = next;
  }
}

// The next time the drawn screen changes by itself: the cursor's turns where
// it shows (every 8 frames), else the blink's (every 16), else never.
TEST(WindowRender, NextChangeIsTheNextTurnOfWhatShows) {
  const double frame_ns = 800.0 * 449.0 * 1e9 / 25175000.0;
  ScreenBuffer plain;
  ScreenBuffer blinking;
  blinking.at(3, 3) = Cell{'*', 0x8F};
  // Blanks show their background in both phases: nothing to draw again.
  ScreenBuffer blinking_blanks;
  blinking_blanks.at(1, 1) = Cell{0, 0x9F};
  blinking_blanks.at(1, 2) = Cell{32, 0xCE};
  blinking_blanks.at(1, 3) = Cell{255, 0x8F};
  CursorState hidden;
  hidden.visible = false;
  CursorState shown;
  struct Case {
    const char* what;
    const ScreenBuffer& screen;
    const CursorState& cursor;
    int frames;  // 0: never
  };
  const Case cases[] = {
      {"nothing blinks", plain, hidden, 0},
      {"a blinking cell", blinking, hidden, 16},
      {"blinking blanks only", blinking_blanks, hidden, 0},
      {"the cursor", plain, shown, 8},
      {"both", blinking, shown, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellRenderer r;
    const std::int64_t t = static_cast<std::int64_t>(32 * frame_ns) + 3;  // a turn of both
    r.draw(c.screen, c.cursor, render::phase_at(t));
    const std::int64_t next = r.next_change(t);
    if (c.frames == 0) {
      EXPECT_EQ(next, -1);
      continue;
    }
    EXPECT_NEAR(static_cast<double>(next), (32 + c.frames) * frame_ns, 2.0);
    // Drawn at that moment, the screen has changed; just before, not.
    CellRenderer before;
    before.draw(c.screen, c.cursor, render::phase_at(t));
    EXPECT_TRUE(before.draw(c.screen, c.cursor, render::phase_at(next - 1)).empty());
    EXPECT_FALSE(before.draw(c.screen, c.cursor, render::phase_at(next)).empty());
  }
}

// The one rule for what blinks, which the terminal shares: a blinking cell
// with a glyph; blanks and cells without the blink bit do not.
TEST(WindowRender, BlinkShowsOnlyOnBlinkingGlyphs) {
  struct Case {
    Cell cell;
    bool shows;
  };
  const Case cases[] = {
      {{'A', 0x87}, true},  {{219, 0xF0}, true},  {{1, 0x8F}, true},
      {{254, 0x80}, true},  {{0, 0x8F}, false},   {{32, 0xCE}, false},
      {{255, 0x87}, false}, {{'A', 0x07}, false}, {{219, 0x7F}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.cell.ch} << " attr " << int{c.cell.attr});
    EXPECT_EQ(render::blink_shows(c.cell), c.shows);
  }
}

// The page's layout: the same colours as bytes R, G, B, A in memory.
TEST(WindowRender, RgbaBytesHoldThePaletteInTheBrowsersOrder) {
  CellRenderer words;
  CellRenderer bytes(render::PixelFormat::kRgbaBytes);
  ScreenBuffer s;
  for (int c = 0; c < 16; ++c)
    s.at(1, c + 1) = Cell{219, static_cast<std::uint8_t>(c)};  // full block
  words.draw(s, CursorState{1, 1, false}, Phase{});
  bytes.draw(s, CursorState{1, 1, false}, Phase{});
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    const std::uint32_t argb = words.pixel(c * 9 + 3, 5);
    const std::uint32_t rgba = bytes.pixel(c * 9 + 3, 5);
    EXPECT_EQ(argb, rgb(c));
    EXPECT_EQ(rgba & 0xFFu, (argb >> 16) & 0xFFu);        // R first
    EXPECT_EQ((rgba >> 8) & 0xFFu, (argb >> 8) & 0xFFu);  // G
    EXPECT_EQ((rgba >> 16) & 0xFFu, argb & 0xFFu);        // B
    EXPECT_EQ(rgba >> 24, 0xFFu);                         // A, opaque
    EXPECT_EQ(render::palette_pixel(c, render::PixelFormat::kRgbaBytes), rgba);
  }
}

}  // namespace
