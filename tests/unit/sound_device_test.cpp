// The player driven by a device thread: the game's waits on a full queue, on
// a tune in the foreground and at the end are woken by the device, and a
// device that stops calling back never hangs the game.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "console/tones.hpp"
#include "platform/audio/tone_render.hpp"
#include "support/headless_game.hpp"

namespace {

using console_detail::PlayedEntry;

class DeviceDriven : public test::HeadlessGame {
 protected:
  void SetUp() override {
    test::HeadlessGame::SetUp();
    console_attach(platform, true);
  }
  void TearDown() override { stop_device(); }

  // A device thread that fills 256-sample buffers, faster than real time.
  void start_device() {
    device_ = std::thread([this] {
      platform::ToneRenderer renderer;
      std::vector<std::int16_t> buffer(256);
      while (!stop_) {
        platform::render_from_queue(renderer, tones::queue(), buffer.data(), buffer.size());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  void stop_device() {
    stop_ = true;
    if (device_.joinable()) device_.join();
  }

  std::atomic<bool> stop_{false};
  std::thread device_;
};

TEST_F(DeviceDriven, WaitsAreWokenByTheDeviceAndEverythingPlaysInOrder) {
  start_device();
  for (int i = 0; i < 40; ++i) sound_tone(1000 + 10 * i, 1.0 / 32);  // 8 wait for room
  music_play("ML O4 C");                                             // in the foreground
  EXPECT_LT(tones::queue().locked([](tones::TonePlayer& p) { return p.total_left(); }), 10u);
  console_detail::sound_wait_idle();
  EXPECT_TRUE(tones::queue().locked([](tones::TonePlayer& p) { return p.idle(); }));
  stop_device();
  const std::vector<PlayedEntry>& tl = console_detail::tone_timeline();
  ASSERT_EQ(tl.size(), 41u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(tl[i].divisor, 1193182 / (1000 + 10 * i)) << i;
    if (i > 0) {
      EXPECT_EQ(tl[i].start_unit, tl[i - 1].start_unit + 1) << i;
    }
  }
  EXPECT_EQ(tl[40], (PlayedEntry{tl[39].start_unit + 1, 1129, 291, 0}));
}

TEST_F(DeviceDriven, AStoppedDeviceNeverHangsTheGame) {
  // No device thread at all: nothing is ever taken.
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 40; ++i) sound_tone(500, 5);
  music_play("O4 C");
  console_shutdown();
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_TRUE(platform.ended());
  EXPECT_EQ(console_detail::tone_log().size(), 41u);
  EXPECT_EQ(tones::queue().locked([](tones::TonePlayer& p) { return p.waiting(); }),
            tones::kWaitingCapacity);
}

}  // namespace
