// The sound device's timing on the real clock: how long after sound_tone a
// tone's first sample is due, and how much that varies; how long a resting
// device takes to start again; whether any tone came late. A thread asks a
// DeviceFeed for buffers in real time as a device does (128 samples by
// default, as the program asks of a device someone listens to), and every
// buffer's time and first sample are kept, so the due time of any sample is
// known: the time its buffer was asked for, plus its place in the buffer.
//
//   glim_sound_latency [BUFFER_SAMPLES]
//
// Prints the figures, then "goal ...: met" or "MISSED" lines.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/tones.hpp"
#include "platform/audio/device_feed.hpp"
#include "platform/system_clock.hpp"
#include "support/real_clock.hpp"

namespace {

constexpr std::int64_t kRate = platform::kAudioRate;
constexpr double kUnitMs = 2048.0 * 1000 / 1193182;

using test::RealClock;

struct Buffer {
  std::int64_t asked_ns;
  std::uint64_t first_sample;
  bool after_rest;
};

// A device thread in real time that keeps its samples and buffer times.
class Device {
 public:
  explicit Device(std::size_t n) : feed(kRate, n), n_(n) {}
  void start() {
    thread_ = std::thread([this] { run(); });
  }
  void stop() {
    stop_ = true;
    feed.stop();
    thread_.join();
  }
  platform::DeviceFeed feed;
  std::vector<std::int16_t> samples;
  std::vector<Buffer> buffers;
  std::mutex mutex;

 private:
  void run() {
    RealClock clock;
    std::vector<std::int16_t> buf(n_);
    const std::int64_t period = static_cast<std::int64_t>(n_) * 1'000'000'000 / kRate;
    std::int64_t due = clock.now_ns();
    while (!stop_) {
      clock.sleep_until(due);
      const std::int64_t asked = clock.now_ns();
      feed.fill(buf.data(), n_);
      {
        std::lock_guard<std::mutex> lock(mutex);
        // After a rest the buffer was asked for when the feed woke.
        const std::int64_t at = feed.rested_before_last_fill() ? clock.now_ns() : asked;
        buffers.push_back({at, samples.size(), feed.rested_before_last_fill()});
        samples.insert(samples.end(), buf.begin(), buf.end());
      }
      due = feed.rested_before_last_fill() ? clock.now_ns() + period : due + period;
    }
  }
  std::size_t n_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The due time of sample s on the device's own clock: a device plays its
// samples at an even rate, so sample s is due at s / rate after the time
// sample 0 was, which is the earliest that any buffer's time says (a thread
// may be asked late, never early). A rest starts that count afresh.
std::int64_t due_ns(const std::vector<Buffer>& b, std::uint64_t s) {
  auto it = std::upper_bound(b.begin(), b.end(), s,
                             [](std::uint64_t v, const Buffer& x) { return v < x.first_sample; });
  auto first = it;
  while (first != b.begin() && !(first - 1)->after_rest) --first;
  if (first != b.begin()) --first;
  std::int64_t origin = INT64_MAX;
  for (auto k = first; k != b.end() && (k == first || !k->after_rest); ++k) {
    origin = std::min(
        origin, k->asked_ns - static_cast<std::int64_t>(k->first_sample * 1'000'000'000 / kRate));
  }
  return origin + static_cast<std::int64_t>(s * 1'000'000'000 / kRate);
}

// The first sample of each stretch of sound (the one before the first
// non-zero sample: a tone starts at phase 0).
std::vector<std::uint64_t> starts(const std::vector<std::int16_t>& s) {
  std::vector<std::uint64_t> out;
  std::size_t zeros = 1000;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != 0) {
      if (zeros >= 48) out.push_back(i > 0 ? i - 1 : 0);
      zeros = 0;
    } else {
      ++zeros;
    }
  }
  return out;
}

struct Figures {
  double min_ms, median_ms, max_ms;
};

Figures figures(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t buffer = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 128;
  RealClock clock;
  Device device(buffer);
  console_attach(clock, device.feed);
  device.start();
  clock.sleep_until(clock.now_ns() + 100'000'000);

  // Tones at random times: 60 after a short silence (the device runs on),
  // 20 after a long one (the device rests and starts again for the tone).
  std::mt19937 rnd(7);
  std::vector<std::int64_t> queued;
  std::vector<bool> after_rest;
  for (int i = 0; i < 80; ++i) {
    const bool rest = i >= 60;
    const std::int64_t gap =
        rest ? 500'000'000 + rnd() % 200'000'000 : 40'000'000 + rnd() % 60'000'000;
    clock.sleep_until(clock.now_ns() + gap);
    queued.push_back(clock.now_ns());
    after_rest.push_back(rest);
    sound_tone(1000, 0.2);
  }
  console_detail::sound_play_out();
  device.stop();
  const platform::DeviceFeed::Stats stats = device.feed.stats();

  const std::vector<std::uint64_t> st = starts(device.samples);
  if (st.size() != queued.size()) {
    std::fprintf(stderr, "found %zu tones in the samples, queued %zu\n", st.size(), queued.size());
    return 1;
  }
  std::vector<double> running, rested;
  for (std::size_t i = 0; i < st.size(); ++i) {
    const double ms = (due_ns(device.buffers, st[i]) - queued[i]) / 1e6;
    (after_rest[i] ? rested : running).push_back(ms);
  }
  const Figures r = figures(running);
  const Figures w = figures(rested);
  const double fixed = device.feed.latency_ns() / 1e6;
  std::printf("buffer %zu samples (%.2f ms), fixed latency %.2f ms, tone unit %.3f ms\n", buffer,
              buffer * 1000.0 / kRate, fixed, kUnitMs);
  std::printf(
      "sound_tone to the first sample's due time, device running (%zu tones): min %.3f, median "
      "%.3f, max %.3f ms, spread %.3f ms (%.2f units)\n",
      running.size(), r.min_ms, r.median_ms, r.max_ms, r.max_ms - r.min_ms,
      (r.max_ms - r.min_ms) / kUnitMs);
  std::printf(
      "the same after the device rested (%zu tones): min %.3f, median %.3f, max %.3f ms, spread "
      "%.3f ms\n",
      rested.size(), w.min_ms, w.median_ms, w.max_ms, w.max_ms - w.min_ms);
  std::printf(
      "rests %d; the next buffer asked for after a wake (the callback never waits, so the "
      "device asks on its own pace): last %.3f ms, worst %.3f ms (within a buffer's time and "
      "1 ms, %.2f ms: %s); late starts %d\n",
      stats.rests, stats.last_wake_ns / 1e6, stats.worst_wake_ns / 1e6,
      buffer * 1000.0 / kRate + 1.0,
      stats.worst_wake_ns / 1e6 < buffer * 1000.0 / kRate + 1.0 ? "yes" : "NO", stats.late_starts);
  std::printf("RESULT latency.median_ms=%.3f\nRESULT latency.spread_ms=%.3f\n", r.median_ms,
              r.max_ms - r.min_ms);
  std::printf("RESULT latency.rested_spread_ms=%.3f\nRESULT wake.worst_ms=%.3f\n",
              w.max_ms - w.min_ms, stats.worst_wake_ns / 1e6);
  const double worst_spread = std::max(r.max_ms, w.max_ms) - std::min(r.min_ms, w.min_ms);
  if (buffer == 128) {
    // A sound server adds about a buffer and its sink's latency to this.
    std::printf("goal latency at 128 samples under 8 ms: %s\n",
                std::max(r.max_ms, w.max_ms) < 8.0 ? "met" : "MISSED");
  }
  std::printf("goal latency spread under one tone unit (%.3f ms): %s\n", worst_spread,
              worst_spread < kUnitMs ? "met" : "MISSED");
  std::printf("goal no tone started late: %s\n", stats.late_starts == 0 ? "met" : "MISSED");
  console_attach(clock);
  return 0;
}
