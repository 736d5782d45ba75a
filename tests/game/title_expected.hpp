// What the framed screens must look like, built from their geometry rather
// than from the drawing code, and small helpers shared by the title, menu and
// instructions tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/internal.hpp"
#include "platform/headless/headless.hpp"

namespace test {

inline constexpr std::uint8_t kWhiteOnBlack = 0x0F;
inline constexpr std::uint8_t kWhiteOnGreen = 0x2F;
inline constexpr std::uint8_t kWhiteOnBlue = 0x1F;
inline constexpr std::uint8_t kBlackOnGrey = 0x70;
inline constexpr std::uint8_t kGreyOnBlack = 0x07;

// Code page 437 bytes of a UTF-8 literal ("vóór" gives v, 162, 162, r).
inline Text cp437(std::string_view utf8) {
  const std::optional<Text> text = utf8_to_cp437(utf8);
  if (!text) ADD_FAILURE() << "no code page 437 glyphs for " << utf8;
  return text.value_or(Text(utf8.size(), '?'));
}

// Writes `text` into a buffer from (row, col) on, in one attribute.
inline void put(ScreenBuffer& s, int row, int col, const Text& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.at(row, col + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), attr};
  }
}

// The framed background: a band of light shade three columns thick at the
// sides and one row at top and bottom, white on green, around a double-line
// frame with corners (2,4), (2,76), (23,4), (23,76); blue inside; column 80
// and row 25 left cleared white on black.
inline ScreenBuffer expected_frame() {
  ScreenBuffer s;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      Cell cell{32, kWhiteOnBlack};
      if (row <= 24 && col <= 79) {
        const bool band = row == 1 || row == 24 || col <= 3 || col >= 77;
        const bool frame_row = row == 2 || row == 23;
        const bool frame_col = col == 4 || col == 76;
        if (band) {
          cell = {176, kWhiteOnGreen};
        } else if (frame_row && frame_col) {
          const std::uint8_t corner = row == 2 ? (col == 4 ? 201 : 187) : (col == 4 ? 200 : 188);
          cell = {corner, kWhiteOnGreen};
        } else if (frame_row) {
          cell = {205, kWhiteOnGreen};
        } else if (frame_col) {
          cell = {186, kWhiteOnGreen};
        } else {
          cell = {32, kWhiteOnBlue};
        }
      }
      s.at(row, col) = cell;
    }
  }
  return s;
}

// Fails with the first few cells where `got` differs from `want`.
inline void expect_same_screen(const ScreenBuffer& want, const ScreenBuffer& got,
                               const std::string& what) {
  int differences = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& w = want.at(row, col);
      const Cell& g = got.at(row, col);
      if (w != g && ++differences <= 10) {
        ADD_FAILURE() << what << ": (" << row << ", " << col << ") expected code " << int{w.ch}
                      << " attr " << std::hex << int{w.attr} << ", got code " << std::dec
                      << int{g.ch} << " attr " << std::hex << int{g.attr};
      }
    }
  }
  EXPECT_EQ(differences, 0) << what;
}

// The refusal beeps queued since the console was attached: 100 Hz (divisor
// 11931) for 2 clock ticks (64 tone units).
inline int beep_count() {
  int n = 0;
  for (const auto& e : console_detail::tone_log()) {
    if (e.divisor == 11931 && e.sound_units == 64) ++n;
  }
  return n;
}

inline bool shows(const ScreenBuffer& s, int row, int col, const Text& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c > kScreenCols || s.at(row, c).ch != static_cast<unsigned char>(text[i])) return false;
  }
  return true;
}

// How long after a screen shows a player's key arrives: the screen's own
// "drop what was typed before" has long passed by then.
inline constexpr std::int64_t kReaction = 50'000'000;

// `keys` arrive kReaction after the first presented screen that satisfies
// `when` (which may also look at that screen), at once or one by one.
inline void type_after(platform::Headless& p, platform::Headless::ScreenCondition when,
                       const std::vector<Text>& keys,
                       platform::Headless::Pace pace = platform::Headless::Pace::kAtOnce) {
  p.type_when(
      [&p, when = std::move(when), keys, pace](const ScreenBuffer& s) {
        if (!when(s)) return false;
        p.type_at(p.now_ns() + kReaction, keys, pace);
        return true;
      },
      {});
}

// Keys typed step by step: each step's keys arrive kReaction after a presented
// screen shows its text at (row, col), and only after the step before fired.
struct KeyStep {
  int row;
  int col;
  Text text;
  std::vector<Text> keys;
};

inline void type_steps(platform::Headless& p, const std::vector<KeyStep>& steps) {
  auto stage = std::make_shared<std::size_t>(0);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const KeyStep step = steps[i];
    type_after(
        p,
        [stage, i, step](const ScreenBuffer& s) {
          if (*stage != i || !shows(s, step.row, step.col, step.text)) return false;
          ++*stage;
          return true;
        },
        step.keys);
  }
}

inline const Text kMenuPrompt = "Kies een mogelijkheid";

}  // namespace test
