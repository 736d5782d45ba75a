// A sound device for tests: a thread that asks a DeviceFeed for buffers at
// the pace a real device would (one buffer of n samples every n / 48000 s on
// the monotonic clock) and keeps every sample.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/device_feed.hpp"
#include "platform/system_clock.hpp"
#include "support/real_clock.hpp"

namespace test {

class DeviceThread {
 public:
  explicit DeviceThread(std::size_t buffer_samples)
      : feed(platform::kAudioRate, buffer_samples), buffer_(buffer_samples) {}
  ~DeviceThread() { stop(); }

  // Starts the device's thread. As a sound server runs its device threads,
  // it runs at a real-time priority where the system allows (as root), and
  // so does the calling thread, the game's, whose locks the device's thread
  // takes: on a loaded machine neither is then held up by other work for
  // longer than the feed's latency, which the feed rightly takes for a
  // device that stalled. Elsewhere both run as they are.
  void start() {
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);  // the new thread inherits it
    thread_ = std::thread([this] { run(); });
  }
  // As a device whose stream closes while the feed rests: once the feed is
  // suspended the device asks for nothing until a tone wakes it.
  void start_closing_when_resting() {
    start();
    rester_ = std::thread([this] {
      while (feed.wait_to_suspend()) {
        stalled_ = true;
        ++closes_;
        if (!feed.wait_for_wake()) return;
        {
          std::unique_lock<std::mutex> lock(opening_mutex_);
          ++wakes_;
          opening_.notify_all();
          opening_.wait(lock, [this] { return !hold_opening_ || stop_; });
        }
        feed.resume();
        stalled_ = false;
      }
    });
  }
  // While held, a device woken to open again takes until it is let go, as a
  // device whose opening takes a while (a sound server's stream).
  void hold_opening(bool on) {
    {
      const std::lock_guard<std::mutex> lock(opening_mutex_);
      hold_opening_ = on;
    }
    opening_.notify_all();
  }
  // Waits until a tone has woken the closed device `n` times in all.
  void wait_woken(int n) {
    std::unique_lock<std::mutex> lock(opening_mutex_);
    opening_.wait(lock, [this, n] { return wakes_ >= n || stop_; });
  }
  int closes() const { return closes_; }
  bool closed() const { return stalled_; }
  void stop() {
    {
      const std::lock_guard<std::mutex> lock(opening_mutex_);
      stop_ = true;
    }
    opening_.notify_all();
    feed.stop();
    if (rester_.joinable()) rester_.join();
    if (thread_.joinable()) thread_.join();
  }
  // While stalled the thread asks for nothing; afterwards it goes on at its
  // pace from then on.
  void stall(bool on) { stalled_ = on; }

  // Every sample so far.
  std::vector<std::int16_t> samples() {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_;
  }

  platform::DeviceFeed feed;

 private:
  void run() {
    std::vector<std::int16_t> buf(buffer_);
    const std::int64_t period =
        static_cast<std::int64_t>(buffer_) * 1'000'000'000 / platform::kAudioRate;
    std::int64_t due = platform::DeviceFeed::monotonic_ns();
    RealClock clock;
    while (!stop_) {
      if (stalled_) {
        clock.sleep_until(clock.now_ns() + 1'000'000);
        due = clock.now_ns();
        continue;
      }
      clock.sleep_until(due);
      feed.fill(buf.data(), buf.size());
      {
        std::lock_guard<std::mutex> lock(mutex_);
        samples_.insert(samples_.end(), buf.begin(), buf.end());
      }
      // A rest inside fill restarts the pace from its end.
      due = feed.rested_before_last_fill() ? clock.now_ns() + period : due + period;
    }
  }

  std::size_t buffer_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stalled_{false};
  std::thread thread_;
  std::thread rester_;
  std::atomic<int> closes_{0};
  // (A mutex and a condition variable, not std::atomic's wait, which can
  // miss a wake-up in the Windows build's C++ library.)
  std::mutex opening_mutex_;
  std::condition_variable opening_;
  bool hold_opening_ = false;
  int wakes_ = 0;
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
};

// Stretches of sound in a recording: [begin, end) from the first sample of a
// tone (phase 0, the sample before the first non-zero one) to one past its
// last non-zero sample; runs of fewer than `gap` zeros lie inside a stretch.
struct Stretch {
  std::size_t begin;
  std::size_t end;
};
inline std::vector<Stretch> stretches(const std::vector<std::int16_t>& s, std::size_t gap = 4) {
  std::vector<Stretch> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0) ++i;
    if (i == s.size()) break;
    Stretch st{i > 0 ? i - 1 : 0, i};
    std::size_t zeros = 0;
    for (; i < s.size(); ++i) {
      if (s[i] != 0) {
        zeros = 0;
        st.end = i + 1;
      } else if (++zeros >= gap) {
        break;
      }
    }
    out.push_back(st);
  }
  return out;
}

}  // namespace test
