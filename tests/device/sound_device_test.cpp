// The tone player heard through a sound device: a thread asks a DeviceFeed
// for buffers in real time, as a device does, and keeps the samples. Tones
// start where their time on the clock plus the fixed latency says, to the
// sample; foreground notes join; a fault lets the last tone play out; a
// device that stalled is waited for again once it is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/tone_units.hpp"
#include "console/tones.hpp"
#include "support/device_thread.hpp"

namespace {

using console_detail::PlayedEntry;

constexpr double kSamplesPerUnit = 2048.0 * 48000 / 1193182;

class DeviceDriven : public ::testing::TestWithParam<std::size_t> {
 protected:
  DeviceDriven() : device(GetParam()) {}
  void SetUp() override {
    console_detail::set_tone_recording(true);
    console_attach(clock, device.feed);
    device.start();
    // As the program does: the device runs before the game queues a tone.
    ASSERT_TRUE(device_asked()) << "the device never asked for a buffer";
  }
  void TearDown() override {
    device.stop();
    console_attach(clock);
  }
  // True once done() holds (looked at every millisecond), false if it still
  // does not after 10 s.
  template <class Done>
  bool eventually(Done done) {
    const std::int64_t give_up = clock.now_ns() + 10'000'000'000;
    while (!done()) {
      if (clock.now_ns() >= give_up) return false;
      clock.sleep_until(clock.now_ns() + 1'000'000);
    }
    return true;
  }
  // Once the device has asked for its first buffer.
  bool device_asked() {
    return eventually([this] { return !device.samples().empty(); });
  }
  // The samples once everything queued has left the device.
  std::vector<std::int16_t> heard() {
    console_detail::sound_play_out();
    return device.samples();
  }

  test::RealClock clock;
  test::DeviceThread device;
};

TEST_P(DeviceDriven, TonesQueuedTwoTicksApartSoundTwoTicksApartToTheSample) {
  // The payout's flash: a short tone every 2 ticks.
  constexpr int kTones = 8;
  for (int i = 0; i < kTones; ++i) {
    sound_tone(i % 2 == 0 ? 3000 : 2000, 0.2);
    delay_seconds(0.1);
  }
  const std::vector<std::int16_t> s = heard();
  const std::vector<PlayedEntry> tl = console_detail::tone_timeline();
  const std::vector<test::Stretch> st = test::stretches(s);
  ASSERT_EQ(tl.size(), static_cast<std::size_t>(kTones));
  ASSERT_EQ(st.size(), static_cast<std::size_t>(kTones));
  int two_ticks = 0;
  int off = 0;
  std::string spacing;
  std::string samples_off;
  for (int i = 1; i < kTones; ++i) {
    spacing += " " + std::to_string(tl[i].start_unit - tl[i - 1].start_unit);
    // Where the clock put each tone, to the sample: its start unit's
    // distance from the tone before it.
    const double want =
        static_cast<double>(tl[i].start_unit - tl[i - 1].start_unit) * kSamplesPerUnit;
    const double got = static_cast<double>(st[i].begin - st[i - 1].begin);
    if (std::abs(got - want) > 1.0) {
      ++off;
      samples_off += " tone " + std::to_string(i) + ": " + std::to_string(got - want);
    }
    if (tl[i].start_unit - tl[i - 1].start_unit == 64) ++two_ticks;
  }
  // The delays end on tick boundaries: the tones were queued 64 units apart.
  EXPECT_GE(two_ticks, kTones - 2) << "units between the tones:" << spacing;
  // Each is exact to the sample but where this thread woke from a delay
  // later than the feed's latency covers (a loaded machine where it may not
  // run at a real-time priority): the feed counts that tone as started late,
  // and it moves the spacing before it and the one after. Only those.
  const int late = device.feed.stats().late_starts;
  RecordProperty("late_starts", late);
  EXPECT_LE(off, 2 * late) << "samples off where the clock put them:" << samples_off;
}

TEST_P(DeviceDriven, TwoForegroundNotesJoinWithoutAGap) {
  music_play("ML O3 C");
  music_play("D");
  const std::vector<test::Stretch> st = test::stretches(heard(), 2);
  ASSERT_EQ(st.size(), 1u) << "a gap between the notes";
  EXPECT_NEAR(static_cast<double>(st[0].end - st[0].begin), 2 * 291 * kSamplesPerUnit, 2.0);
  const std::vector<PlayedEntry> tl = console_detail::tone_timeline();
  ASSERT_EQ(tl.size(), 2u);
  EXPECT_EQ(tl[1].start_unit, tl[0].start_unit + 291);
}

TEST_P(DeviceDriven, AFaultLetsTheQueuedToneSoundToItsEnd) {
  sound_tone(500, 8);  // 256 units, about 0.44 s
  const std::int64_t queued = clock.now_ns();
  EXPECT_THROW(sound_tone(10, 1), platform::Fault);
  // The fault was shown before the tone ended (not once it had played out),
  // and the tone was heard whole.
  EXPECT_GT(clock.fault_reported_ns, 0);
  EXPECT_LT(clock.fault_reported_ns - queued, sound::unit_start_ns(256) - sound::unit_start_ns(0));
  const std::vector<test::Stretch> st = test::stretches(device.samples());
  ASSERT_EQ(st.size(), 1u);
  EXPECT_NEAR(static_cast<double>(st[0].end - st[0].begin), 256 * kSamplesPerUnit, 2.0);
}

TEST_P(DeviceDriven, ADeviceThatStalledIsWaitedForAgainOnceItIsBack) {
  sound_tone(500, 2);
  device.stall(true);
  const auto t0 = std::chrono::steady_clock::now();
  console_detail::sound_play_out();  // gives up on the stalled device
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  device.stall(false);

  sound_tone(700, 3);  // 96 units
  console_detail::sound_play_out();
  const std::vector<test::Stretch> st = test::stretches(device.samples());
  ASSERT_FALSE(st.empty());
  EXPECT_NEAR(static_cast<double>(st.back().end - st.back().begin), 96 * kSamplesPerUnit, 2.0)
      << "the device was not waited for";
}

TEST_P(DeviceDriven, AnIdleFeedRestsWithoutHoldingTheDeviceUpAndTheNextToneStillSounds) {
  sound_tone(1000, 1);
  ASSERT_TRUE(eventually([this] { return device.feed.stats().rests >= 1; }))
      << "the feed never rested after the tone";
  // Resting, the callback never waits: the device goes on getting its
  // buffers (silent ones), 40 of them as soon as it asks.
  const std::size_t before = device.samples().size();
  ASSERT_TRUE(eventually([this, before] {
    return device.samples().size() >= before + 40 * GetParam();
  })) << "a resting feed held the device up";
  const std::vector<std::int16_t> rest = device.samples();
  EXPECT_TRUE(std::all_of(rest.begin() + static_cast<long>(before), rest.end(),
                          [](std::int16_t v) { return v == 0; }));
  sound_tone(1500, 1);
  const std::vector<test::Stretch> st = test::stretches(heard());
  ASSERT_EQ(st.size(), 2u);
  EXPECT_NEAR(static_cast<double>(st[1].end - st[1].begin), 32 * kSamplesPerUnit, 2.0);
}

TEST_P(DeviceDriven, TheDeviceRendersThePlanWhileTheGameHoldsThePlayersLock) {
  // The callback never takes the player's lock and never plays the player:
  // with the lock held here for as long as 8 buffers take, it goes on
  // rendering the tone it was handed.
  sound_tone(800, 4);  // 128 units, 0.22 s
  const bool went_on = sound::queue().locked([this](sound::TonePlayer&) {
    const std::size_t before = device.samples().size();
    return eventually([&] { return device.samples().size() >= before + 8 * GetParam(); });
  });
  EXPECT_TRUE(went_on) << "the device waited for the player's lock";
  const std::vector<test::Stretch> st = test::stretches(heard());
  ASSERT_EQ(st.size(), 1u);
  EXPECT_NEAR(static_cast<double>(st[0].end - st[0].begin), 128 * kSamplesPerUnit, 2.0);
}

// A device that closes while the feed rests (a sound server stops asking)
// and opens again for the next tone: the tone still sounds whole, on time.
class ClosingDevice : public DeviceDriven {
 protected:
  void SetUp() override {
    console_detail::set_tone_recording(true);
    console_attach(clock, device.feed);
    device.start_closing_when_resting();
    ASSERT_TRUE(device_asked()) << "the device never asked for a buffer";
  }
  // Waits until the device has closed `n` times in all.
  bool closed_times(int n) {
    return eventually([this, n] { return device.closes() >= n && device.closed(); });
  }
};

TEST_P(ClosingDevice, ClosesOnceRestedAndTheNextToneOpensItAndSoundsWhole) {
  sound_tone(1000, 1);
  ASSERT_TRUE(closed_times(1)) << "the device never closed after its rest";
  const std::size_t before = device.samples().size();
  // The device takes a while to open, and meanwhile the game's thread plays
  // the player past the tone's first unit (2 ms, more than a unit, well
  // inside the latency): the device still sounds the tone from its start.
  device.hold_opening(true);
  sound_tone(1500, 2);
  sound_tone(700, 1);  // back to back with the one before: one stretch
  device.wait_woken(1);
  clock.sleep_until(clock.now_ns() + 2'000'000);
  console_detail::sound_catch_up();
  device.hold_opening(false);
  const std::vector<test::Stretch> st = test::stretches(heard());
  EXPECT_GT(device.samples().size(), before) << "the tone did not open the device again";
  ASSERT_EQ(st.size(), 2u);
  EXPECT_NEAR(static_cast<double>(st[1].end - st[1].begin), 96 * kSamplesPerUnit, 2.0);
  EXPECT_EQ(device.feed.stats().late_starts, 0) << "the first tone after the rest started late";
  // And it rests and closes again afterwards.
  EXPECT_TRUE(closed_times(2));
}

INSTANTIATE_TEST_SUITE_P(Buffers, ClosingDevice, ::testing::Values(256, 1024),
                         [](const auto& info) { return std::to_string(info.param) + "_samples"; });

TEST_P(DeviceDriven, AHeldPlayerGoesOnWhereItStood) {
  // 512 units (0.88 s): the hold begins 0.1 s in, well within the tone
  // however late this thread wakes.
  sound_tone(600, 16);
  clock.sleep_until(clock.now_ns() + 100'000'000);
  // The window is too small for 300 ms: the next look at the keys holds.
  clock.hidden_until_ns = clock.now_ns() + 300'000'000;
  key_poll();
  const std::vector<test::Stretch> st = test::stretches(heard());
  ASSERT_EQ(st.size(), 2u);
  // The two parts make the whole tone, and the hold lies between them.
  EXPECT_NEAR(static_cast<double>((st[0].end - st[0].begin) + (st[1].end - st[1].begin)),
              512 * kSamplesPerUnit, 4.0);
  EXPECT_GT(st[1].begin - st[0].end, 48000 * 250 / 1000);
}

INSTANTIATE_TEST_SUITE_P(Buffers, DeviceDriven, ::testing::Values(256, 1024),
                         [](const auto& info) { return std::to_string(info.param) + "_samples"; });

}  // namespace
