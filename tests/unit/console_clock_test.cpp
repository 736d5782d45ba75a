// The 18.2 Hz tick clock, delays counted in whole ticks, and random numbers.
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "support/headless_game.hpp"

namespace {

using ConsoleClock = test::HeadlessGame;
using console_detail::tick_of;
using console_detail::tick_start_ns;
using test::kMs;
using test::kSecond;

// ---- Ticks ------------------------------------------------------------------

TEST_F(ConsoleClock, TickStartIsTheFirstNanosecondOfItsTick) {
  const std::vector<std::int64_t> ticks = {
      1,
      2,
      17,
      18,
      19,
      596591,          // 596591 ticks are exactly 32768 s
      1573040,         // about a day
      596591LL * 100,  // 38 days
      123456789,
      987654321,
      4000000000LL,       // beyond 32 bits
      596591LL * 250000,  // 260 years, near the end of 64-bit ns
  };
  for (std::int64_t n : ticks) {
    SCOPED_TRACE(testing::Message() << "tick " << n);
    const std::int64_t t = tick_start_ns(n);
    EXPECT_EQ(tick_of(t), n);
    EXPECT_EQ(tick_of(t - 1), n - 1);
    EXPECT_EQ(tick_of(tick_start_ns(n + 1) - 1), n);
  }
  EXPECT_EQ(tick_start_ns(0), 0);
  EXPECT_EQ(tick_of(0), 0);
}

TEST_F(ConsoleClock, TicksOfKnownTimes) {
  struct Case {
    std::int64_t t_ns, tick;
  };
  const std::vector<Case> cases = {
      {54925401, 0},  // 65536e9 / 1193182 = 54925401.15...
      {54925402, 1},
      {kSecond, 18},               // 18.2065 ticks a second
      {86400 * kSecond, 1573042},  // a day: 1573042.6...
      {32768 * kSecond, 596591},   // exact: 32768 s is 596591 ticks
      {32768 * kSecond - 1, 596590},
      {3276800 * kSecond, 59659100},  // 38 days, exact
      {3276800 * kSecond - 1, 59659099},
      {8192000000LL * kSecond, 149147750000LL},  // 260 years, exact
  };
  for (const Case& c : cases) EXPECT_EQ(tick_of(c.t_ns), c.tick) << c.t_ns << " ns";
  EXPECT_EQ(tick_start_ns(1), 54925402);
  EXPECT_EQ(tick_start_ns(596591), 32768 * kSecond);
  EXPECT_EQ(tick_start_ns(149147750000LL), 8192000000LL * kSecond);
}

// ---- Delays -----------------------------------------------------------------

struct DelayCase {
  double s;
  std::int64_t ticks;
};

const std::vector<DelayCase> kDelays = {
    {0, 0},
    {0.02, 0},  // 0.36 ticks
    {0.03, 1},  // 0.55 ticks
    {0.07, 1},
    {0.1, 2},
    {0.2, 4},
    {0.3, 5},
    {1, 18},
    {2, 36},
    {3, 55},  // 54.6: 55 ticks, not 54
    // s * 18.20648193359375 lands on a half only after rounding to a double;
    // the exact product lies to one side of it.
    {0.08238823982969878, 1},  // just below 1.5
    {0.24716471948909635, 4},  // just below 4.5
    {0.24716471948909638, 5},  // just above 4.5
    {8192, 149148},            // exactly 149147.5: to the even 149148
    {24576, 447442},           // exactly 447442.5: to the even 447442
    {86400, 1573040},
};

TEST_F(ConsoleClock, DelayWaitsWholeTicksEndingOnATickBoundary) {
  for (const DelayCase& c : kDelays) {
    // Started on a tick boundary, in the middle of a tick, and a nanosecond
    // or two before the next boundary.
    for (std::int64_t offset : {std::int64_t{0}, 27 * kMs, std::int64_t{54925400}}) {
      SCOPED_TRACE(testing::Message() << "delay " << c.s << " s, " << offset << " ns into a tick");
      platform::Headless p;
      console_attach(p);
      const std::int64_t tick = tick_of(p.now_ns()) + 1;
      p.sleep_until(tick_start_ns(tick) + offset);
      ASSERT_EQ(tick_of(p.now_ns()), tick);
      const std::int64_t start = p.now_ns();
      delay_seconds(c.s);
      const std::int64_t end = p.now_ns();
      if (c.ticks == 0) {
        EXPECT_EQ(end, start);  // returns at once
        continue;
      }
      EXPECT_EQ(end, tick_start_ns(tick + c.ticks));
      // Between n - 1 and n ticks (a tick is 65536e9 / 1193182 ns).
      const double tick_ns = 65536e9 / 1193182;
      EXPECT_GT(static_cast<double>(end - start), (c.ticks - 1) * tick_ns);
      EXPECT_LE(static_cast<double>(end - start), c.ticks * tick_ns + 1);
    }
  }
  console_attach(platform);
}

TEST_F(ConsoleClock, ShortDelayRightAfterATickWaitsAlmostATick) {
  const std::int64_t tick = tick_of(platform.now_ns()) + 1;
  platform.sleep_until(tick_start_ns(tick) + 1);  // right after a tick
  std::int64_t start = platform.now_ns();
  delay_seconds(0.07);
  EXPECT_GT(platform.now_ns() - start, 54 * kMs + 900'000);  // almost 55 ms
  EXPECT_LT(platform.now_ns() - start, 55 * kMs);

  platform.sleep_until(tick_start_ns(tick + 2) - 1);  // right before a tick
  start = platform.now_ns();
  delay_seconds(0.07);
  EXPECT_EQ(platform.now_ns() - start, 1);

  start = platform.now_ns();  // on a boundary: 0.1 s lasts two whole ticks
  delay_seconds(0.1);
  EXPECT_GT(platform.now_ns() - start, 109 * kMs);
  EXPECT_LE(platform.now_ns() - start, 110 * kMs);
}

TEST_F(ConsoleClock, DelayReadsNoKeys) {
  platform.type({"a"});
  delay_seconds(0.3);
  EXPECT_EQ(key_poll(), "a");
}

// ---- Random numbers ---------------------------------------------------------

TEST_F(ConsoleClock, RandomUnitIsOnTheGridOfSteps2ToTheMinus31) {
  random_seed_from_clock();
  constexpr int kDraws = 200000;
  double sum = 0;
  int odd = 0, high = 0;
  std::set<double> seen;
  for (int i = 0; i < kDraws; ++i) {
    const double v = random_unit();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    const double k = std::ldexp(v, 31);
    ASSERT_EQ(k, std::floor(k)) << "not a multiple of 2^-31: " << v;
    if (std::fmod(k, 2.0) == 1.0) ++odd;  // the finest step is in use
    if (v >= 0.5) ++high;
    sum += v;
    seen.insert(v);
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.005);
  EXPECT_NEAR(static_cast<double>(odd) / kDraws, 0.5, 0.01);
  EXPECT_NEAR(static_cast<double>(high) / kDraws, 0.5, 0.01);
  EXPECT_GT(seen.size(), kDraws * 99u / 100);  // hardly any repeats
  EXPECT_EQ(console_detail::random_draw_count(), static_cast<std::uint64_t>(kDraws));
}

// Seeds at the given time of day and returns the next draws.
std::vector<double> draws_seeded_at(platform::Headless& p, std::int64_t time_of_day_ns, int n) {
  console_attach(p);
  p.set_time_of_day(time_of_day_ns - p.now_ns());
  random_seed_from_clock();
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(random_unit());
  return out;
}

TEST_F(ConsoleClock, SeedFromTheTimeOfDayRepeatsOnlyWithinATick) {
  const std::int64_t noon = 12LL * 3600 * kSecond;
  const std::int64_t tick = tick_of(noon);
  const std::vector<double> first = draws_seeded_at(platform, tick_start_ns(tick), 10);
  EXPECT_EQ(draws_seeded_at(platform, tick_start_ns(tick + 1) - 1, 10), first);  // same tick
  EXPECT_NE(draws_seeded_at(platform, tick_start_ns(tick + 1), 10), first);      // next tick
  EXPECT_NE(draws_seeded_at(platform, tick_start_ns(tick) - 1, 10), first);      // tick before
  EXPECT_NE(draws_seeded_at(platform, 0, 10), first);                            // midnight
  EXPECT_NE(draws_seeded_at(platform, 0, 10), draws_seeded_at(platform, tick_start_ns(1), 10));
}

TEST_F(ConsoleClock, ScriptedDrawsComeFirstThenTheGenerator) {
  const std::int64_t tod = 9LL * 3600 * kSecond;
  const std::vector<double> plain = draws_seeded_at(platform, tod, 3);

  console_attach(platform);
  platform.set_time_of_day(tod - platform.now_ns());
  script_draws({0.25, 0.999});
  random_seed_from_clock();  // seeding keeps the script
  EXPECT_EQ(random_unit(), 0.25);
  EXPECT_EQ(random_unit(), 0.999);
  EXPECT_EQ(random_unit(), plain[0]);
  EXPECT_EQ(random_unit(), plain[1]);
  EXPECT_EQ(random_unit(), plain[2]);
  EXPECT_EQ(console_detail::random_draw_count(), 5u);
}

}  // namespace
