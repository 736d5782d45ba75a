// When tones sound, on the headless platform's virtual clock: the player
// plays queued entries back to back, the queue's limit holds the caller up
// only when 32 entries wait, and delays, tunes and shutdown keep their time.
#include <gtest/gtest.h>

#include <vector>

#include "console/tones.hpp"
#include "support/headless_game.hpp"

namespace {

using console_detail::PlayedEntry;
using console_detail::tone_timeline;
using test::kMs;
using test::kSecond;

constexpr std::int64_t kUnitNs = 1'716'400;  // about 2048 / 1193182 s

class SoundTimeline : public test::HeadlessGame {
 protected:
  std::int64_t now() { return platform.now_ns(); }
  // The first unit boundary after `t`: where an idle player starts an entry.
  static std::uint64_t next_unit(std::int64_t t) { return sound::unit_of_ns(t) + 1; }
  // Moves virtual time to the start of the next clock tick, plus `after_ns`.
  void to_next_tick(std::int64_t after_ns = 0) {
    const std::int64_t tick = console_detail::tick_of(now());
    platform.sleep_until(console_detail::tick_start_ns(tick + 1) + after_ns);
  }
};

TEST_F(SoundTimeline, ThreeTonesQueuedAtOnceSoundBackToBack) {
  const std::int64_t t0 = now();
  sound_tone(750, 5);
  sound_tone(500, 5);
  sound_tone(250, 5);
  EXPECT_EQ(now(), t0) << "queueing must not wait";
  delay_seconds(1);
  const std::uint64_t u = next_unit(t0);
  const std::vector<PlayedEntry> want = {
      {u, 1590, 160, 0}, {u + 160, 2386, 160, 0}, {u + 320, 4772, 160, 0}};
  EXPECT_EQ(tone_timeline(), want);
  // The first starts within one unit of the call.
  EXPECT_LE(sound::unit_start_ns(u) - t0, kUnitNs);
}

TEST_F(SoundTimeline, TheThirtyThirdWaitingToneWaitsForTheSoundingOneToEnd) {
  sound_tone(1000, 10.0 / 32);  // A: 10 units
  const std::uint64_t a_start = next_unit(now());
  platform.sleep_until(sound::unit_start_ns(a_start + 2));  // A is sounding
  const std::int64_t t1 = now();
  for (int i = 0; i < 32; ++i) sound_tone(500 + i, 1.0 / 32);
  EXPECT_EQ(now(), t1) << "32 waiting entries fit without a wait";
  sound_tone(2000, 1.0 / 32);  // the 33rd waiting one
  // It returns when A has ended and the first waiting one has begun.
  EXPECT_EQ(now(), sound::unit_start_ns(a_start + 10));
  console_detail::sound_wait_idle();
  const std::vector<PlayedEntry>& tl = tone_timeline();
  ASSERT_EQ(tl.size(), 34u);
  EXPECT_EQ(tl[0], (PlayedEntry{a_start, 1193, 10, 0}));
  for (std::size_t i = 1; i < tl.size(); ++i) EXPECT_EQ(tl[i].start_unit, a_start + 10 + (i - 1));
  EXPECT_EQ(tl.back().divisor, 596);
}

TEST_F(SoundTimeline, TheGameTuneReturnsAtOnceAndOutlastsATwoSecondDelay) {
  const std::int64_t t0 = now();
  music_play("MB ML O1 gfedc");
  EXPECT_EQ(now(), t0);
  const std::vector<console_detail::ToneEntry> notes = {
      {6026, 291, 0}, {6779, 291, 0}, {7231, 291, 0}, {8035, 291, 0}, {9039, 291, 0}};
  EXPECT_EQ(console_detail::tone_log(), notes);

  delay_seconds(2);
  const std::int64_t t1 = now();
  const std::uint64_t u = next_unit(t0);
  EXPECT_GE(t1 - t0, 35 * 65536LL * kSecond / 1193182);
  EXPECT_LE(t1 - t0, 36 * 65536LL * kSecond / 1193182 + 1);
  // The fourth note (D) is sounding, the fifth has not begun.
  ASSERT_EQ(tone_timeline().size(), 4u);
  EXPECT_EQ(tone_timeline()[3], (PlayedEntry{u + 3 * 291, 8035, 291, 0}));
  EXPECT_GE(t1, sound::unit_start_ns(u + 3 * 291));
  EXPECT_LT(t1, sound::unit_start_ns(u + 4 * 291));

  console_detail::sound_wait_idle();
  ASSERT_EQ(tone_timeline().size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tone_timeline()[i].start_unit, u + 291 * i) << i;
  // About half a second more after the delay.
  EXPECT_EQ(now(), sound::unit_start_ns(u + 5 * 291));
  EXPECT_GT(now() - t1, 400 * kMs);
  EXPECT_LT(now() - t1, 600 * kMs);
}

TEST_F(SoundTimeline, WithoutBackgroundTheTuneWaitsUntilTenUnitsAreLeft) {
  const std::int64_t t0 = now();
  music_play("ML O4 C D");
  const std::uint64_t u = next_unit(t0);
  EXPECT_EQ(now(), sound::unit_start_ns(u + 2 * 291 - 10));
  ASSERT_EQ(tone_timeline().size(), 2u);
  // Normal notes count their silent time as part of what is left.
  music_play("MN C");
  const std::uint64_t c = u + 2 * 291;
  EXPECT_EQ(tone_timeline().back(), (PlayedEntry{c, 1129, 254, 37}));
  EXPECT_EQ(now(), sound::unit_start_ns(c + 291 - 10));
}

TEST_F(SoundTimeline, ToneAfterIdleStartsAfreshWithoutCatchingUp) {
  sound_tone(750, 5);
  delay_seconds(3);
  const std::int64_t t1 = now();
  sound_tone(500, 5);
  console_detail::sound_wait_idle();
  ASSERT_EQ(tone_timeline().size(), 2u);
  EXPECT_EQ(tone_timeline()[1].start_unit, next_unit(t1));
}

struct DelayCase {
  double seconds;
  int ticks;
};

class DelayTicks : public SoundTimeline, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTicks, FromATickBoundaryWaitsExactlyItsTicks) {
  to_next_tick();
  const std::int64_t tick = console_detail::tick_of(now());
  delay_seconds(GetParam().seconds);
  EXPECT_EQ(now(), console_detail::tick_start_ns(tick + GetParam().ticks));
}

INSTANTIATE_TEST_SUITE_P(GameDelays, DelayTicks,
                         ::testing::Values(DelayCase{0.07, 1}, DelayCase{0.1, 2}, DelayCase{0.3, 5},
                                           DelayCase{2, 36}, DelayCase{3, 55}, DelayCase{0, 0}));

TEST_F(SoundTimeline, ShortDelayWaitsForTheNextTickWhereverItComes) {
  const std::int64_t tick_ns = 65536LL * kSecond / 1193182;
  to_next_tick(100'000);  // just after a tick
  std::int64_t t = now();
  delay_seconds(0.07);
  EXPECT_GT(now() - t, tick_ns - kMs);
  EXPECT_LE(now() - t, tick_ns);

  to_next_tick(tick_ns - 500'000);  // just before one
  t = now();
  delay_seconds(0.07);
  EXPECT_LE(now() - t, kMs);

  to_next_tick(10 * kMs);
  t = now();
  delay_seconds(0.1);
  EXPECT_GE(now() - t, tick_ns - 10 * kMs);
  EXPECT_LE(now() - t, 2 * tick_ns);
}

TEST_F(SoundTimeline, ShutdownWaitsUntilEveryToneHasPlayed) {
  const std::int64_t t0 = now();
  sound_tone(750, 5);
  sound_tone(500, 5);
  sound_tone(250, 5);
  console_shutdown();
  EXPECT_TRUE(platform.ended());
  EXPECT_EQ(now(), sound::unit_start_ns(next_unit(t0) + 480));
  EXPECT_EQ(tone_timeline().size(), 3u);
}

TEST_F(SoundTimeline, WithoutRecordingTonesKeepTheirTimeButLeaveNoRecord) {
  console_detail::set_tone_recording(false);
  const std::int64_t t0 = now();
  for (int i = 0; i < 34; ++i) key_beep();  // the 34th waits for room
  const std::int64_t queued = now();
  console_shutdown();
  const std::int64_t idle = now();
  console_detail::set_tone_recording(true);
  EXPECT_TRUE(console_detail::tone_log().empty());
  EXPECT_TRUE(tone_timeline().empty());
  // Room for the 34th came when the first beep ended; all 34 played out.
  EXPECT_GE(queued - t0, 64 * kUnitNs);
  EXPECT_LT(queued - t0, 66 * kUnitNs);
  EXPECT_GE(idle - t0, 34 * 64 * kUnitNs);
  EXPECT_LT(idle - t0, (34 * 64 + 3) * kUnitNs);
}

TEST_F(SoundTimeline, KeyPollingLetsQueuedTonesPlayOn) {
  sound_tone(100, 2);
  const std::int64_t t0 = now();
  // A game waiting for a key: empty polls let virtual time pass.
  while (now() - t0 < 200 * kMs) key_poll();
  ASSERT_EQ(tone_timeline().size(), 1u);
  EXPECT_EQ(tone_timeline()[0].units_sounded, 64u);
  // The beep is over: a new one starts at once, not after the old one.
  const std::int64_t t1 = now();
  key_beep();
  console_detail::sound_catch_up();
  platform.sleep_until(sound::unit_start_ns(next_unit(t1)));
  console_detail::sound_catch_up();
  ASSERT_EQ(tone_timeline().size(), 2u);
  EXPECT_EQ(tone_timeline()[1].start_unit, next_unit(t1));
}

TEST_F(SoundTimeline, AttachingAgainEmptiesTheQueueAndResetsTheMusic) {
  music_play("MB O1 ML C C C");
  console_attach(platform);
  EXPECT_TRUE(console_detail::tone_log().empty());
  EXPECT_TRUE(tone_timeline().empty());
  const std::int64_t t0 = now();
  music_play("C");  // foreground, octave 4, normal again
  EXPECT_EQ(tone_timeline().at(0), (PlayedEntry{next_unit(t0), 1129, 254, 37}));
  EXPECT_GT(now(), t0);
}

}  // namespace
