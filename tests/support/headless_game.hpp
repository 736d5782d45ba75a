// A fixture for tests on the headless platform: a fresh console, a fresh game
// state and helpers to script keys and draws and read the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "game/state.hpp"
#include "platform/headless/headless.hpp"

namespace test {

// Key texts as the keyboard delivers them.
inline const Text kEsc = "\x1b";
inline const Text kEnter = "\r";
inline const Text kSpace = " ";
inline const Text kPageUp = Text("\0\x49", 2);
inline const Text kPageDown = Text("\0\x51", 2);
inline const Text kHome = Text("\0\x47", 2);
inline const Text kEnd = Text("\0\x4f", 2);
inline const Text kUp = Text("\0\x48", 2);
inline const Text kDown = Text("\0\x50", 2);
inline const Text kLeft = Text("\0\x4b", 2);
inline const Text kRight = Text("\0\x4d", 2);
inline const Text kF1 = Text("\0\x3b", 2);

inline constexpr std::int64_t kMs = 1'000'000;
inline constexpr std::int64_t kSecond = 1'000'000'000;

// The draw u that makes floor(n * u) come out as k.
inline double draw_for(int k, int n) {
  return (k + 0.5) / n;
}

class HeadlessGame : public ::testing::Test {
 protected:
  void SetUp() override {
    game = GameState{};
    console_detail::set_tone_recording(true);
    console_attach(platform);
  }

  // Draws that random_unit returns next, in order.
  void script_draws(const std::vector<double>& draws) { console_detail::random_script(draws); }

  // Code page 437 text of the console's own buffer (what the next present shows).
  static Text row_text(int row, int from = 1, int to = kScreenCols) {
    Text out;
    for (int col = from; col <= to; ++col)
      out += static_cast<char>(console_screen().at(row, col).ch);
    return out;
  }
  static std::uint8_t attr_at(int row, int col) { return console_screen().at(row, col).attr; }
  static std::uint8_t attr_of(int fg, int bg) {
    return static_cast<std::uint8_t>((fg & 15) | ((bg & 7) << 4) | (fg >= 16 ? 0x80 : 0));
  }

  platform::Headless platform;
};

}  // namespace test
