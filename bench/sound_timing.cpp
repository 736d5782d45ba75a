// Measures the sound and timing figures on the real clock, without a
// terminal: how late delay_seconds leaves each tick boundary, each game
// tone's length in samples, how soon a tone reaches the device, and the CPU a
// long delay costs. Run: build/sound_timing (set SDL_AUDIODRIVER to choose
// the device for the latency part; the dummy driver is used by default).
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/tones.hpp"
#include "platform/audio/sdl_audio.hpp"
#include "platform/audio/tone_render.hpp"
#include "platform/platform.hpp"

namespace {

// The real monotonic clock and nothing else.
class RealClock final : public platform::Platform {
 public:
  void present(const ScreenBuffer&, const CursorState&) override {}
  void collect_keys(std::deque<Text>&) override {}
  std::int64_t now_ns() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
  }
  // The deadline is absolute on the clock now_ns() reads, so an interrupted sleep is simply
  // repeated with the same value and adds no drift.
  void sleep_until(std::int64_t t_ns) override {
    const timespec ts{static_cast<time_t>(t_ns / 1'000'000'000),
                      static_cast<long>(t_ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
  }
  // No key can arrive here, since collect_keys() adds none, so waiting for input is just waiting
  // for the deadline.
  void wait_input(std::int64_t t_ns) override { sleep_until(t_ns); }
  // This is monotonic time, not the time of day; values from it are only good for differences.
  std::int64_t time_of_day_ns() override { return now_ns(); }
  void shutdown() override {}
  [[noreturn]] void fatal(const std::string& message) override {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
  }
};

// User plus system time of the whole process in ms. It covers all threads, so audio callback work
// counts too.
double cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void tick_boundaries(RealClock& clock) {
  console_attach(clock, false);
  delay_seconds(0.07);  // start on a boundary
  std::vector<double> late;
  for (int i = 0; i < 100; ++i) {
    delay_seconds(0.07);
    const std::int64_t now = clock.now_ns();
    // Lateness is taken from the start of the tick that now falls in, not from a boundary
    // predicted before the delay.
    const std::int64_t boundary = console_detail::tick_start_ns(console_detail::tick_of(now));
    late.push_back((now - boundary) / 1e6);
  }
  double sum = 0;
  for (double v : late) sum += v;
  std::printf(
      "tick boundaries (100, delay_seconds(0.07) each): late by mean %.3f ms, max %.3f ms\n",
      sum / late.size(), *std::max_element(late.begin(), late.end()));
}

void tone_lengths() {
  struct Tone {
    const char* what;
    int freq;
    std::uint32_t units;
  };
  const Tone game[] = {{"750 Hz, 5 ticks", 750, 160},   {"500 Hz, 5 ticks", 500, 160},
                       {"250 Hz, 5 ticks", 250, 160},   {"100 Hz, 2 ticks (beep)", 100, 64},
                       {"700 Hz, 0.3 ticks", 700, 10},  {"1000 Hz, 0.3 ticks", 1000, 10},
                       {"200 Hz, 0.3 ticks", 200, 10},  {"300 Hz, 0.3 ticks", 300, 10},
                       {"500 Hz, 0.2 ticks", 500, 6},   {"3000 Hz, 0.2 ticks", 3000, 6},
                       {"2000 Hz, 0.2 ticks", 2000, 6}, {"1000 Hz, 0.2 ticks", 1000, 6},
                       {"tune note G1", 198, 291}};
  std::printf(
      "game tones at 48000 Hz, over 64 start units (samples from the first sample of "
      "the entry to its last non-zero sample):\n");
  for (const Tone& t : game) {
    // One unit is 2048/1193182 s, about 82.39 samples at 48000 Hz, so 160 units come to about
    // 13182.1 samples.
    const double ideal = t.units * 2048.0 * 48000 / 1193182;
    long lo = 1L << 40;
    long hi = 0;
    // A unit is not a whole number of samples, so the rounded length depends on where the tone
    // starts; 64 successive starts show the spread.
    for (std::uint64_t start = 1000; start < 1064; ++start) {
      // The division truncates: 750 Hz gives 1590. Frequencies below 19 Hz would not fit in 16
      // bits.
      const auto divisor = static_cast<std::uint16_t>(1193182 / t.freq);
      // The four units with divisor 0 after the tone leave room in the output for any sound that
      // runs past its end.
      const std::vector<tones::ToneSegment> segs = {{start, divisor, t.units},
                                                    {start + t.units, 0, 4}};
      const std::vector<std::int16_t> s = platform::render_segments(segs);
      // Signed, so that an all-zero or empty rendering stops at -1 and counts as length 0.
      long last = static_cast<long>(s.size()) - 1;
      while (last >= 0 && s[last] == 0) --last;
      // The limit is the difference of two rounded positions, so it can vary by a sample between
      // starts of the same tone.
      const long exact = static_cast<long>(tones::unit_start_sample(start + t.units, 48000) -
                                           tones::unit_start_sample(start, 48000));
      lo = std::min(lo, last + 1);
      hi = std::max(hi, last + 1);
      if (last + 1 > exact) std::printf("  %s: sound past its end!\n", t.what);
    }
    std::printf("  %-24s %4u units: ideal %8.2f samples, rendered %ld..%ld\n", t.what, t.units,
                ideal, lo, hi);
  }
}

void device_latency(RealClock& clock) {
  // The 0 keeps a driver the user has already set. It must come before open(), and it also gives
  // the getenv() below a value to print.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::SdlAudio audio;
  if (!audio.open()) {
    std::printf("latency: no sound device could be opened\n");
    return;
  }
  console_attach(clock, true);
  audio.start();
  clock.sleep_until(clock.now_ns() + 100'000'000);
  std::vector<double> take;
  std::srand(1);
  for (int i = 0; i < 50; ++i) {
    // Waits 20 to 27 ms. The random part is wider than one 5.33 ms buffer, so tones fall at varied
    // points between callbacks.
    clock.sleep_until(clock.now_ns() + 20'000'000 + std::rand() % 7'000'000);
    // Read before sound_tone(): a callback that took the tone first would already be in the count,
    // and the loop below would miss the growth.
    const std::size_t before =
        tones::queue().locked([](tones::TonePlayer& p) { return p.timeline().size(); });
    const std::int64_t t0 = clock.now_ns();
    sound_tone(1000, 0.2);
    for (;;) {
      const std::size_t n =
          tones::queue().locked([](tones::TonePlayer& p) { return p.timeline().size(); });
      if (n > before) break;
      // Polling every 50 us can add about 0.05 ms, plus wake-up delay, to a figure.
      clock.sleep_until(clock.now_ns() + 50'000);
    }
    take.push_back((clock.now_ns() - t0) / 1e6);
  }
  double sum = 0;
  for (double v : take) sum += v;
  // 256 samples last 5.33 ms and a unit 1.72 ms, so the estimates below add about 8.86 ms to the
  // mean and 12.38 ms to the worst.
  const double buffer_ms = 256 * 1000.0 / 48000;
  const double unit_ms = 2048 * 1000.0 / 1193182;
  const double mean_take = sum / take.size();
  const double max_take = *std::max_element(take.begin(), take.end());
  std::printf(
      "latency, sound_tone to the callback that takes it (50 tones): mean %.2f ms, max %.2f ms\n",
      mean_take, max_take);
  std::printf(
      "  the entry's first sample lies at most %.2f ms (buffer + one unit lookahead) into\n"
      "  that callback's output, which leaves after the device's queued buffer (%.2f ms):\n"
      "  estimated sound_tone -> first sample leaving: mean %.1f ms, worst %.1f ms\n",
      buffer_ms + unit_ms, buffer_ms, mean_take + (buffer_ms + unit_ms) / 2 + buffer_ms,
      max_take + buffer_ms + unit_ms + buffer_ms);
  // Comes before the CPU reading so that the latency tones are not part of it.
  console_detail::sound_wait_idle();

  double c0 = cpu_ms();
  std::int64_t w0 = clock.now_ns();
  delay_seconds(3);
  std::printf(
      "CPU during delay_seconds(3) with the %s device running: %.1f ms in %.2f s (%.2f%%)\n",
      std::getenv("SDL_AUDIODRIVER"), cpu_ms() - c0, (clock.now_ns() - w0) / 1e9,
      (cpu_ms() - c0) / ((clock.now_ns() - w0) / 1e6) * 100);
  console_shutdown();
  audio.close();
}

void delay_cpu(RealClock& clock) {
  // Attaches anew with false, as no device is opened for this run.
  console_attach(clock, false);
  // The three tones total 15 ticks, about 0.82 s, well inside the 3 s delay.
  sound_tone(750, 5);
  sound_tone(500, 5);
  sound_tone(250, 5);
  const double c0 = cpu_ms();
  const std::int64_t w0 = clock.now_ns();
  delay_seconds(3);
  const double used = cpu_ms() - c0;
  const double wall = (clock.now_ns() - w0) / 1e9;
  // CPU is in ms and wall time in seconds, so dividing by wall * 10 gives percent: 3 ms in 3 s is
  // 0.1%.
  std::printf("CPU during delay_seconds(3), no device (tones queued): %.2f ms in %.2f s (%.3f%%)\n",
              used, wall, used / (wall * 10));
}

}  // namespace

int main() {
  RealClock clock;
  tick_boundaries(clock);
  delay_cpu(clock);
  tone_lengths();
  // Runs last because it alone shuts the console down; the earlier runs each attach to the same
  // clock.
  device_latency(clock);
  return 0;
}
