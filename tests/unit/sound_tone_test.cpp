// Tone arithmetic, the player's unit-by-unit stepping, and tone faults.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/tones.hpp"
#include "support/headless_game.hpp"

namespace {

using console_detail::ToneEntry;
using sound::ToneSegment;
using test::HeadlessGame;

// ---- sound_tone: divisor and length ----------------------------------------

struct ToneCase {
  int freq;
  double ticks;
  // 1193182 / freq cut to a whole number and never below 1: 750 Hz is 1590.9 and gives 1590,
  // 2000000 Hz is 0.6 and gives 1.
  std::uint16_t divisor;
  // 32 units to a tick, so 0.3 ticks are 9.6 units and become 10. The longest tone, 67108864
  // ticks, is 2147483648 units, which no longer fits a signed 32-bit number.
  std::uint32_t units;
};

class ToneArithmetic : public HeadlessGame, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ToneArithmetic, QueuesDivisorAndUnits) {
  const ToneCase& c = GetParam();
  sound_tone(c.freq, c.ticks);
  ASSERT_EQ(console_detail::tone_log().size(), 1u);
  EXPECT_EQ(console_detail::tone_log()[0], (ToneEntry{c.divisor, c.units, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    GameTonesAndRoundingEdges, ToneArithmetic,
    ::testing::Values(
        // The tones the game plays.
        ToneCase{750, 5, 1590, 160}, ToneCase{500, 5, 2386, 160}, ToneCase{250, 5, 4772, 160},
        ToneCase{100, 2, 11931, 64}, ToneCase{700, 0.3, 1704, 10}, ToneCase{1000, 0.3, 1193, 10},
        ToneCase{200, 0.3, 5965, 10}, ToneCase{300, 0.3, 3977, 10}, ToneCase{500, 0.2, 2386, 6},
        ToneCase{3000, 0.2, 397, 6}, ToneCase{2000, 0.2, 596, 6}, ToneCase{1000, 0.2, 1193, 6},
        // An exact half goes to the even neighbour; nothing rounds below 1.
        ToneCase{440, 0.5 / 32, 2711, 1},   // 0.5 -> 0 -> at least 1
        ToneCase{440, 1.5 / 32, 2711, 2},   // 1.5 -> 2
        ToneCase{440, 2.5 / 32, 2711, 2},   // 2.5 -> 2
        ToneCase{440, 3.5 / 32, 2711, 4},   // 3.5 -> 4
        ToneCase{440, 2.51 / 32, 2711, 3},  // just above a half
        ToneCase{440, 0, 2711, 1}, ToneCase{440, 67108864, 2711, 2147483648u},
        // The lowest frequency, and ones at and beyond the timer's rate.
        ToneCase{37, 1, 32248, 32}, ToneCase{1193182, 1, 1, 32}, ToneCase{2000000, 1, 1, 32}));

TEST_F(HeadlessGame, KeyBeepIs64UnitsOf100Hz) {
  key_beep();
  ASSERT_EQ(console_detail::tone_log().size(), 1u);
  EXPECT_EQ(console_detail::tone_log()[0], (ToneEntry{11931, 64, 0}));
}

struct BadTone {
  int freq;
  double ticks;
};

class ToneFault : public HeadlessGame, public ::testing::WithParamInterface<BadTone> {};

TEST_P(ToneFault, EndsWithError) {
  try {
    sound_tone(GetParam().freq, GetParam().ticks);
    FAIL() << "no fault";
  } catch (const platform::Fault& f) {
    EXPECT_THAT(f.what(), ::testing::StartsWith("Error"));
  }
  // A refused tone must leave no entry behind, so the arguments have to be checked before anything
  // is queued.
  EXPECT_TRUE(console_detail::tone_log().empty());
}

// The nearest refused values to the accepted ones above: 36 Hz against 37, and 67108864.5 ticks
// against 67108864. NaN needs its own case because it compares false with both bounds, so a plain
// check for too small or too large would let it pass.
INSTANTIATE_TEST_SUITE_P(OutOfRange, ToneFault,
                         ::testing::Values(BadTone{36, 1}, BadTone{0, 1}, BadTone{-440, 1},
                                           BadTone{440, -0.001}, BadTone{440, 67108864.5},
                                           BadTone{440, std::numeric_limits<double>::quiet_NaN()},
                                           BadTone{440, std::numeric_limits<double>::infinity()}));

// ---- The player -------------------------------------------------------------

std::vector<ToneSegment> play(sound::TonePlayer& p, std::uint64_t n, std::uint64_t step) {
  std::vector<ToneSegment> out;
  for (std::uint64_t done = 0; done < n; done += step) {
    // The last step is cut to what is left: 20 units in steps of 7 are advances of 7, 7 and 6.
    // Without this the player would end past n.
    p.advance(std::min(step, n - done), [&out](const ToneSegment& s) {
      // Join pieces of one stretch so that any step size reads the same.
      if (!out.empty() && out.back().divisor == s.divisor &&
          out.back().start_unit + out.back().units == s.start_unit) {
        // Two entries of equal divisor with no gap would be joined here as well, so the tests give
        // neighbours different divisors.
        out.back().units += s.units;
      } else {
        out.push_back(s);
      }
    });
  }
  return out;
}

class PlayerSteps : public ::testing::TestWithParam<std::uint64_t> {
 protected:
  // The timeline is filled only while recording is on, and the test compares it.
  void SetUp() override { console_detail::set_tone_recording(true); }
};

TEST_P(PlayerSteps, SoundsThenKeepsSilentThenTakesTheNextInTheSameUnit) {
  sound::TonePlayer p(100);
  p.push({500, 3, 2});
  p.push({700, 4, 0});
  p.push({900, 1, 0});
  // The entries take 3 + 2 + 4 + 1 = 10 units, so half of the 20 are idle. Idle time comes out as
  // a stretch of divisor 0, like an entry's silent units.
  const std::vector<ToneSegment> segs = play(p, 20, GetParam());
  const std::vector<ToneSegment> want = {
      {100, 500, 3}, {103, 0, 2}, {105, 700, 4}, {109, 900, 1}, {110, 0, 10}};
  EXPECT_EQ(segs, want);
  EXPECT_EQ(p.pos(), 120u);
  EXPECT_TRUE(p.idle());
  const std::vector<console_detail::PlayedEntry> timeline = {
      {100, 500, 3, 2}, {105, 700, 4, 0}, {109, 900, 1, 0}};
  EXPECT_EQ(p.timeline(), timeline);
}

// A step of 1 puts a call border at every unit, 20 plays all in one call, and 3 and 7 do not
// divide 20.
INSTANTIATE_TEST_SUITE_P(AnyStepSize, PlayerSteps, ::testing::Values(1, 2, 3, 7, 20));

TEST(TonePlayer, CountsWaitingAndLeftUnits) {
  console_detail::set_tone_recording(true);
  sound::TonePlayer p(0);
  for (std::size_t i = 0; i < sound::kWaitingCapacity; ++i) p.push({1000, 10, 0});
  EXPECT_TRUE(p.full());
  EXPECT_EQ(p.total_left(), 320u);
  // The first unit takes the first entry: its place in the queue is free.
  p.advance(1, [](const ToneSegment&) {});
  EXPECT_FALSE(p.full());
  EXPECT_EQ(p.waiting(), 31);
  EXPECT_EQ(p.current_left(), 9u);
  // 31 waiting entries of 10 units and the 9 left of the current one.
  EXPECT_EQ(p.total_left(), 319u);
  // After its last unit the entry still counts until the next unit begins.
  p.advance(9, [](const ToneSegment&) {});
  EXPECT_TRUE(p.active());
  EXPECT_EQ(p.current_left(), 0u);
  EXPECT_EQ(p.waiting(), 31);
  p.advance(1, [](const ToneSegment&) {});
  EXPECT_EQ(p.waiting(), 30);
  EXPECT_EQ(p.timeline().back().start_unit, 10u);
}

TEST(TonePlayer, AnIdlePlayerTakesANewEntryInItsNextUnit) {
  sound::TonePlayer p(0);
  // Time passes for an idle player too: its position is now 50, so the entry starts there and not
  // at 0.
  p.advance(50, [](const ToneSegment&) {});
  EXPECT_TRUE(p.idle());
  p.push({1000, 2, 0});
  const std::vector<ToneSegment> segs = play(p, 5, 5);
  EXPECT_EQ(segs, (std::vector<ToneSegment>{{50, 1000, 2}, {52, 0, 3}}));
}

// ---- Unit arithmetic ----------------------------------------------------------

TEST(ToneUnits, BoundariesAreExactAndNeverEarly) {
  for (std::uint64_t u : {0ull, 1ull, 2ull, 582ull, 583ull, 1000003ull, 123456789012ull}) {
    // The start is rounded up to a whole nanosecond, so that instant is already in the unit and
    // the one before it is not.
    const std::int64_t t = sound::unit_start_ns(u);
    EXPECT_EQ(sound::unit_of_ns(t), u) << u;
    if (u > 0) {
      EXPECT_EQ(sound::unit_of_ns(t - 1), u - 1) << u;
    }
    const std::uint64_t s = sound::unit_start_sample(u, 48000);
    // The sample is rounded down, yet units 0 to u - 1 all count as begun before it.
    EXPECT_EQ(sound::units_before_sample(s, 48000), u == 0 ? 0 : u) << u;
  }
  // 32 units to a clock tick: tick boundaries are unit boundaries.
  EXPECT_EQ(sound::unit_start_ns(32 * 1000), console_detail::tick_start_ns(1000));
  // 2048 * 48000 / 1193182 = 82.39 samples a unit, without drift.
  EXPECT_EQ(sound::unit_start_sample(1193182, 48000), 2048u * 48000u);
  EXPECT_EQ(sound::unit_start_sample(64, 48000), 5272u);  // 5272.8
}

}  // namespace
