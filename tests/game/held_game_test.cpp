// The game held while the display cannot show it (a terminal window too small
// for the screen): the console's clock stands still, the sound holds, typed
// keys are dropped and Ctrl+C ends the program; afterwards everything goes on
// from where it stood.
#include <vector>

#include "console/sound_driver.hpp"
#include "console/tones.hpp"
#include "game_support.hpp"

namespace {

using test::kEsc;
using test::kMs;
using test::kSecond;
using test::ticks_between;

// Every horse advances on every step: the race is the same whatever the
// forms, 72 steps to the finish and the run-out after it.
std::vector<double> all_advance() {
  return std::vector<double>(5 * 80, test::draw_for(0, 101));
}

// The column of horse h's label on its lane, 0 when it is not there.
int horse_column(const ScreenBuffer& s, int h) {
  const int row = 2 * h + 1;
  for (int col = 1; col <= kScreenCols; ++col) {
    if (s.at(row, col).ch == static_cast<std::uint8_t>(game.horse[h].horse_label[0])) return col;
  }
  return 0;
}

class HeldGame : public test::RaceScreenGame {
 protected:
  struct Step {
    std::int64_t platform_ns;
    std::int64_t console_ns;
    int leader;
  };

  // Runs the race and notes, for every present, when it came and where the
  // first horse stood.
  std::vector<Step> race() {
    std::vector<Step> steps;
    platform.on_present = [&steps](const ScreenBuffer& s, std::int64_t now_ns) {
      steps.push_back({now_ns, console_detail::clock_now_ns(), horse_column(s, 1)});
    };
    script_draws(all_advance());
    run_race();
    platform.on_present = nullptr;
    return steps;
  }

  // The display goes away once the first horse stands at `column`.
  void hide_at_column(int column, std::int64_t duration_ns) {
    platform.hide_display_when(
        [column](const ScreenBuffer& s) { return horse_column(s, 1) == column; }, duration_ns);
  }
};

TEST_F(HeldGame, ARaceHeldForTenSecondsTakesTheSameTicksAsOneThatWasNot) {
  const std::int64_t plain_start = now();
  const std::vector<Step> plain = race();
  const std::int64_t plain_ticks = ticks_between(plain_start, now());

  reset_track();
  hide_at_column(30, 10 * kSecond);
  const std::int64_t held_start = now();
  const std::int64_t console_start = console_detail::clock_now_ns();
  const std::vector<Step> held = race();

  // Held, the game waited for the display with no deadline: the display
  // coming back is what woke it.
  EXPECT_GT(platform.waits().untimed, 0);
  EXPECT_EQ(platform.waits().timed, 0);
  // The console's clock saw the same race, tick for tick.
  EXPECT_EQ(ticks_between(console_start, console_detail::clock_now_ns()), plain_ticks);
  EXPECT_EQ(console_detail::held_ns(), 10 * kSecond);
  // The platform's clock saw ten seconds more: 182 ticks.
  EXPECT_NEAR(ticks_between(held_start, now()) - plain_ticks, 182, 1);
  ASSERT_EQ(held.size(), plain.size());

  // Each step came on its own tick; none caught up on the time held.
  for (std::size_t i = 1; i < held.size(); ++i) {
    if (held[i].leader == held[i - 1].leader) continue;
    EXPECT_EQ(ticks_between(held[i - 1].console_ns, held[i].console_ns),
              ticks_between(plain[i - 1].platform_ns, plain[i].platform_ns))
        << "step " << i;
  }
  // The first horse stood at column 30 for the whole hold.
  std::int64_t at_30 = 0;
  for (std::size_t i = 1; i < held.size(); ++i) {
    if (held[i - 1].leader == 30 && held[i].leader == 31)
      at_30 = held[i].platform_ns - held[i - 1].platform_ns;
  }
  EXPECT_GE(at_30, 10 * kSecond);
  EXPECT_LT(at_30, 10 * kSecond + 2 * 55 * kMs);
}

// Two holds in one race: the console's clock leaves out both.
TEST_F(HeldGame, TheTimeOfEveryHoldIsLeftOut) {
  const std::int64_t plain_start = now();
  race();
  const std::int64_t plain_ticks = ticks_between(plain_start, now());

  reset_track();
  hide_at_column(30, 10 * kSecond);
  hide_at_column(50, 3 * kSecond);
  const std::int64_t console_start = console_detail::clock_now_ns();
  race();
  EXPECT_EQ(console_detail::held_ns(), 13 * kSecond);
  EXPECT_EQ(ticks_between(console_start, console_detail::clock_now_ns()), plain_ticks);
}

TEST_F(HeldGame, KeysTypedWhileHeldAreDroppedAndCtrlCEndsTheProgram) {
  // Esc behind the notice does nothing: the race runs to its finish.
  hide_at_column(20, 5 * kSecond);
  platform.type_when([](const ScreenBuffer& s) { return horse_column(s, 1) == 20; }, {kEsc, "q"});
  race();
  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_NE(game.winning_pair_mask, 0);
  EXPECT_EQ(platform.pending_keys(), 0u);
  EXPECT_FALSE(platform.ended());

  // Ctrl+C with the game in view is an ordinary key; held, it ends it.
  reset_track();
  platform.type_when([](const ScreenBuffer& s) { return horse_column(s, 1) == 10; }, {"\x03"});
  hide_at_column(40, 5 * kSecond);
  platform.type_when([](const ScreenBuffer& s) { return horse_column(s, 1) == 40; }, {"\x03"});
  script_draws(all_advance());
  EXPECT_THROW(run_race(), platform::Interrupted);
  EXPECT_TRUE(platform.interrupted());
  EXPECT_TRUE(platform.ended());
}

TEST_F(HeldGame, TheSoundHoldsAndResumesWhereItWas) {
  // A 5-tick tone (160 units) held 100 ms in for ten seconds: the rest of it
  // plays after the hold, and waiting for it takes the ten seconds more.
  const std::int64_t queued = now();
  sound_tone(750, 5);
  platform.hide_display(queued + 100 * kMs, queued + 100 * kMs + 10 * kSecond);
  console_shutdown();
  const auto& timeline = console_detail::tone_timeline();
  ASSERT_EQ(timeline.size(), 1u);
  // The player's units are on the console's clock, which stood still.
  const std::int64_t end = sound::unit_start_ns(timeline[0].start_unit + 160) + 10 * kSecond;
  EXPECT_GE(now(), end);
  EXPECT_LT(now(), end + 2 * kMs);
  EXPECT_LT(timeline[0].start_unit, sound::unit_of_ns(queued) + 3);
}

// Keeps every stretch the player hands over.
class Stretches final : public sound::Driver {
 public:
  void played(const sound::ToneSegment& s) override { got.push_back(s); }
  std::vector<sound::ToneSegment> got;
};

TEST(TonePlayerHeld, PlaysNothingAndKeepsItsPlace) {
  Stretches out;
  sound::TonePlayer p(100, &out);
  p.push({1000, 50, 0});
  p.push({2000, 20, 0});
  p.play_until(130);
  p.set_held(true);
  p.play_until(630);
  EXPECT_EQ(p.pos(), 130u);
  EXPECT_EQ(p.current_left(), 20u);
  EXPECT_EQ(p.waiting(), 1);
  // The sound clock stood still meanwhile: the player goes on from there.
  p.set_held(false);
  p.play_until(170);
  const std::vector<sound::ToneSegment> want = {{100, 1000, 30}, {130, 1000, 20}, {150, 2000, 20}};
  EXPECT_EQ(out.got, want);
}

}  // namespace
