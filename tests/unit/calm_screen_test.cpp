// The reduced-motion screen: a flashing segment is held steady and marked,
// what moves on or counts up is shown as it comes, and no segment changes
// more than three times in any second.
#include "platform/render/calm_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1'000'000;

void put(ScreenBuffer& s, int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.at(row, col + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), attr};
  }
}

std::string row_text(const ScreenBuffer& s, int row, int col, int width) {
  std::string out;
  for (int c = col; c < col + width; ++c) out += static_cast<char>(s.at(row, c).ch);
  return out;
}

// Runs frames through the filter; each frame is (time, screen). Returns the
// times at which what is shown of cells (row, col..col+width) changed.
struct Shown {
  std::vector<std::int64_t> changes;
  std::vector<ScreenBuffer> shown;
};
Shown run(render::CalmScreen& calm,
          const std::vector<std::pair<std::int64_t, ScreenBuffer>>& frames, int row) {
  Shown r;
  ScreenBuffer last;
  bool first = true;
  for (const auto& [t, screen] : frames) {
    const ScreenBuffer& out = calm.filter(screen, t);
    bool differs = false;
    for (int c = 1; c <= kScreenCols; ++c)
      differs = differs || !(out.at(row, c) == last.at(row, c));
    if (!first && differs) r.changes.push_back(t);
    first = false;
    last = out;
    r.shown.push_back(out);
  }
  return r;
}

int most_in_a_second(const std::vector<std::int64_t>& times) {
  int most = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    int n = 0;
    for (std::size_t j = i; j < times.size() && times[j] - times[i] < 1000 * kMs; ++j) ++n;
    most = std::max(most, n);
  }
  return most;
}

TEST(CalmScreen, AFlashingRowIsHeldSteadyAndMarkedThenShownAsItEnds) {
  // A row's text and its blank frame, 15 times each 110 ms, then the text
  // for good: as the payout flashes the winning pair.
  ScreenBuffer normal;
  put(normal, 16, 1, "|  B  |   1 - 3   |    3  |", 0x4F);
  ScreenBuffer blank;
  put(blank, 16, 1, "|     |           |       |", 0x4F);
  std::vector<std::pair<std::int64_t, ScreenBuffer>> frames;
  std::int64_t t = 0;
  frames.push_back({t, normal});
  for (int i = 0; i < 15; ++i) {
    frames.push_back({t += 110 * kMs, blank});
    frames.push_back({t += 110 * kMs, normal});
  }
  for (int i = 0; i < 20; ++i) frames.push_back({t += 100 * kMs, normal});
  render::CalmScreen calm;
  const Shown r = run(calm, frames, 16);
  EXPECT_LE(most_in_a_second(r.changes), 3) << r.changes.size() << " changes";
  EXPECT_GE(r.changes.size(), 2u);
  // Mid-flash the row shows its text, marked (colours swapped), steadily.
  const ScreenBuffer& mid = r.shown[16];
  EXPECT_EQ(row_text(mid, 16, 1, 27), "|  B  |   1 - 3   |    3  |");
  EXPECT_NE(mid.at(16, 4).attr, 0x4F);
  EXPECT_EQ(r.shown[16].at(16, 4), r.shown[28].at(16, 4));
  // Once it stands still, the row as the game has it.
  EXPECT_EQ(r.shown.back().at(16, 4), normal.at(16, 4));
  EXPECT_EQ(calm.next_change(), -1);
}

TEST(CalmScreen, WhatMovesOnOrCountsUpIsShownAsItComes) {
  // A horse of three cells moving a cell per 55 ms along a dotted track, and
  // a capital counting up every 100 ms.
  std::vector<std::pair<std::int64_t, ScreenBuffer>> horse;
  std::vector<std::pair<std::int64_t, ScreenBuffer>> count;
  for (int step = 0; step < 60; ++step) {
    ScreenBuffer s;
    put(s, 5, 1, std::string(80, '.'), 0x07);
    put(s, 5, 1 + step,
        "\xB0"
        "5\xB0",
        0x0B);
    horse.push_back({step * 55 * kMs, s});
    ScreenBuffer c;
    put(c, 16, 64, std::to_string(100 + step), 0x1F);
    count.push_back({step * 100 * kMs, c});
  }
  for (const auto& [frames, row] : {std::pair{horse, 5}, std::pair{count, 16}}) {
    render::CalmScreen calm;
    for (const auto& [t, screen] : frames) {
      const ScreenBuffer& out = calm.filter(screen, t);
      ASSERT_EQ(row_text(out, row, 1, 80), row_text(screen, row, 1, 80))
          << "at " << t / kMs << " ms";
    }
  }
}

TEST(CalmScreen, AOneOffBlipIsHeldBrieflyThenTheScreenIsAsTheGameHasIt) {
  ScreenBuffer a;
  put(a, 20, 41, "Geef Uw inzet", 0x70);
  ScreenBuffer b;
  put(b, 20, 41, "Inzetten     ", 0x70);
  render::CalmScreen calm;
  calm.filter(a, 0);
  EXPECT_EQ(row_text(calm.filter(b, 2000 * kMs), 20, 41, 8), "Inzetten");
  // Back within a second: held as it was, for a moment.
  EXPECT_EQ(row_text(calm.filter(a, 2100 * kMs), 20, 41, 8), "Inzetten");
  EXPECT_EQ(calm.next_change(), 2100 * kMs + render::CalmScreen::kHoldNs);
  EXPECT_EQ(row_text(calm.filter(a, 2100 * kMs + render::CalmScreen::kHoldNs), 20, 41, 8),
            "Geef Uw ");
}

}  // namespace
