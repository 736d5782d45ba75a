// What a sound driver gets at attach: the player through its Source. The
// driver plays the player through it (stretches back to back, in order,
// from the first unit it was told), sees it idle or held, and the console's
// catch-up stops at the stamp a tone queued next would get.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/sound_driver.hpp"
#include "platform/audio/device_feed.hpp"
#include "platform/headless/headless.hpp"

namespace {

constexpr std::int64_t kMs = 1'000'000;

// Keeps what it was attached with and every stretch handed over.
class Recorder final : public sound::Driver {
 public:
  void attached(sound::Source& s, std::uint64_t first) override {
    source = &s;
    first_unit = first;
    got.clear();
  }
  void played(const sound::ToneSegment& s) override { got.push_back(s); }
  // The unit after the last stretch handed over.
  std::uint64_t end() const {
    return got.empty() ? first_unit : got.back().start_unit + got.back().units;
  }

  sound::Source* source = nullptr;
  std::uint64_t first_unit = 0;
  std::vector<sound::ToneSegment> got;
};

class SoundSource : public ::testing::Test {
 protected:
  void SetUp() override {
    console_detail::set_tone_recording(true);
    console_attach(platform, driver);
    ASSERT_NE(driver.source, nullptr);
  }
  void TearDown() override { console_attach(platform); }

  std::uint64_t present_unit() {
    return sound::unit_of_ns(driver.source->sound_time(platform.now_ns())) + 1;
  }
  void advance(std::int64_t ns) { platform.sleep_until(platform.now_ns() + ns); }

  platform::Headless platform;
  Recorder driver;
};

TEST_F(SoundSource, PlaysTheQueueThroughTheSourceBackToBackFromTheFirstUnit) {
  EXPECT_EQ(driver.first_unit, present_unit());
  EXPECT_TRUE(driver.source->state().idle);
  // An idle player starts a tone at the next unit boundary.
  const std::uint64_t start = present_unit();
  sound_tone(1000, 1);  // 32 units at divisor 1193
  EXPECT_FALSE(driver.source->state().idle);

  advance(20 * kMs);  // about 11 units in
  sound::Source::State s = driver.source->play_until(present_unit());
  EXPECT_FALSE(s.idle);
  EXPECT_EQ(driver.end(), present_unit());
  advance(100 * kMs);
  s = driver.source->play_until(present_unit());
  EXPECT_TRUE(s.idle);
  EXPECT_EQ(driver.end(), present_unit());

  // Back to back from the first unit; the tone where the timeline says.
  std::uint64_t at = driver.first_unit;
  std::uint64_t sounded = 0;
  for (const sound::ToneSegment& seg : driver.got) {
    EXPECT_EQ(seg.start_unit, at);
    at += seg.units;
    if (seg.divisor != 0) {
      EXPECT_EQ(seg.divisor, 1193);
      EXPECT_GE(seg.start_unit, start);
      EXPECT_LE(seg.start_unit + seg.units, start + 32);
      sounded += seg.units;
    }
  }
  EXPECT_EQ(sounded, 32u);
  ASSERT_EQ(console_detail::tone_timeline().size(), 1u);
  EXPECT_EQ(console_detail::tone_timeline()[0].start_unit, start);
}

TEST_F(SoundSource, CatchUpStopsAtTheStampOfTheDelayJustEnded) {
  delay_seconds(0.06);  // ends on a tick boundary
  const std::int64_t tick_start =
      console_detail::tick_start_ns(console_detail::tick_of(console_detail::clock_now_ns()));
  advance(10 * kMs);  // still within that tick
  driver.source->catch_up();
  // Every unit begun by the tick's start is played, none after it.
  const std::uint64_t stamp = sound::unit_of_ns(tick_start) + 1;
  EXPECT_EQ(driver.end(), stamp);
  EXPECT_LT(stamp, present_unit());
  // So a tone queued now still starts at the tick's start.
  sound_tone(500, 1);
  driver.source->play_until(present_unit());
  ASSERT_EQ(console_detail::tone_timeline().size(), 1u);
  EXPECT_EQ(console_detail::tone_timeline()[0].start_unit, stamp);
}

TEST_F(SoundSource, AHeldPlayerSaysSoAndPlaysNothing) {
  sound_tone(1000, 2);
  advance(10 * kMs);
  console_detail::sound_hold(true);
  const std::uint64_t end = driver.end();
  advance(30 * kMs);
  const sound::Source::State s = driver.source->play_until(present_unit());
  EXPECT_TRUE(s.held);
  EXPECT_FALSE(s.idle);
  EXPECT_TRUE(driver.source->state().held);
  EXPECT_EQ(driver.end(), end);
  console_detail::sound_hold(false);
  EXPECT_FALSE(driver.source->state().held);
}

// A device that starts asking before the console is attached gets silence.
TEST(DeviceFeedUnattached, RendersSilence) {
  platform::DeviceFeed feed(48000, 256, &platform::DeviceFeed::monotonic_ns, false);
  std::vector<std::int16_t> buf(256, 1);
  feed.fill(buf.data(), buf.size());
  EXPECT_EQ(buf, std::vector<std::int16_t>(256, 0));
}

}  // namespace
