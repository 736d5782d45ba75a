// Helpers shared by the race game's tests: a fixture with the race screen up,
// the tones the game queues, and reading horses and cells off the screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/game.hpp"
#include "support/headless_game.hpp"

namespace test {

// One tone as the queue holds it: divisor of the 1193182 Hz clock, length in
// tone units.
inline console_detail::ToneEntry tone(int freq, std::uint32_t units) {
  return {static_cast<std::uint16_t>(1193182 / freq), units, 0};
}
inline const console_detail::ToneEntry kBeep = tone(100, 64);
inline const console_detail::ToneEntry kClick = tone(500, 6);

// The tones queued since entry `from` of the log.
inline std::vector<console_detail::ToneEntry> tones_since(std::size_t from) {
  const auto& log = console_detail::tone_log();
  return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
}

inline std::size_t count_of(const std::vector<console_detail::ToneEntry>& tones,
                            const console_detail::ToneEntry& t) {
  return static_cast<std::size_t>(std::count(tones.begin(), tones.end(), t));
}

// Clock ticks (65536 / 1193182 s each) from one virtual time to a later one.
inline std::int64_t ticks_between(std::int64_t from_ns, std::int64_t to_ns) {
  return console_detail::tick_of(to_ns) - console_detail::tick_of(from_ns);
}

// The game set up and the race screen drawn with the horses at the start.
class RaceScreenGame : public HeadlessGame {
 protected:
  void SetUp() override {
    HeadlessGame::SetUp();
    game_setup();
    draw_race_screen();
    reset_track();
  }
  std::int64_t now() { return platform.now_ns(); }
};

}  // namespace test
