// Rendering the player into samples: each entry lasts exactly its samples,
// sounds at its pitch, follows the one before without a gap, starts and stops
// on a ramp, and the square wave does not alias.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/tones.hpp"
#include "platform/audio/device_feed.hpp"
#include "platform/audio/tone_render.hpp"
#include "platform/headless/headless.hpp"
#include "support/fft.hpp"

namespace {

using Samples = std::vector<std::int16_t>;
using sound::ToneSegment;

constexpr std::int64_t kRate = platform::kAudioRate;
constexpr double kPeak = 0.25 * 32767;  // the ideal square's height
constexpr std::size_t kRamp = kRate / 1000;

// The first sample of a tone unit, worked out here from the unit's length
// (2048 cycles of the 1193182 Hz timer) and the rate, rounded down.
std::uint64_t sample_of(std::uint64_t unit) {
  return unit * 2048u * static_cast<std::uint64_t>(kRate) / 1193182u;
}
double hz(std::uint16_t divisor) {
  return 1193182.0 / divisor;
}

// Plays entries through a player from `first_unit` until it is idle, and
// returns the segments it played.
std::vector<ToneSegment> play(const std::vector<console_detail::ToneEntry>& entries,
                              std::uint64_t first_unit) {
  sound::TonePlayer p(first_unit);
  std::uint64_t total = 1;
  for (const auto& e : entries) {
    p.push(e);
    total += e.sound_units + e.silent_units;
  }
  std::vector<ToneSegment> segs;
  p.advance(total, [&segs](const ToneSegment& s) { segs.push_back(s); });
  return segs;
}

// Frequency from the sign changes between samples [from, to).
double frequency(const Samples& s, std::size_t from, std::size_t to) {
  std::vector<double> crossings;
  int sign = 0;
  for (std::size_t i = from; i < to; ++i) {
    const int now = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
    if (now == 0) continue;
    if (sign != 0 && now != sign) {
      // Where the line between the two samples crosses zero.
      const double a = s[i - 1];
      const double b = s[i];
      crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    sign = now;
  }
  if (crossings.size() < 3) return 0;
  const double half_periods = static_cast<double>(crossings.size() - 1);
  return half_periods / 2 / ((crossings.back() - crossings.front()) / kRate);
}

// The largest |sample| in every window of `window` samples over [from, to).
int weakest_window_peak(const Samples& s, std::size_t from, std::size_t to, std::size_t window) {
  int weakest = 1 << 20;
  for (std::size_t w = from; w + window <= to; w += window / 4) {
    int peak = 0;
    for (std::size_t i = w; i < w + window; ++i) peak = std::max(peak, std::abs(int{s[i]}));
    weakest = std::min(weakest, peak);
  }
  return weakest;
}

double ramp_gain(std::size_t i) {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(i) + 0.5) / kRamp);
}

TEST(ToneRender, EachEntrySoundsExactlyItsSamplesAtItsPitch) {
  // The game's shortest tones, a beep, and silent times between them; an odd
  // first unit so that the sample rounding differs from entry to entry.
  const std::vector<console_detail::ToneEntry> entries = {
      {1590, 6, 4}, {397, 10, 3}, {11931, 64, 5}, {2386, 160, 1}};
  const std::uint64_t first = 777;
  const Samples s = platform::render_segments(play(entries, first));
  const std::uint64_t origin = sample_of(first);
  std::uint64_t unit = first;
  std::size_t outside_from = 0;
  for (const auto& e : entries) {
    SCOPED_TRACE(e.divisor);
    const std::size_t begin = sample_of(unit) - origin;
    const std::size_t end = sample_of(unit + e.sound_units) - origin;
    // Silence exactly up to the entry's first sample.
    for (std::size_t i = outside_from; i < begin; ++i) ASSERT_EQ(s[i], 0) << i;
    // Sound up to its edges: the ramps fade, they do not cut.
    std::size_t first_nz = begin;
    while (first_nz < end && s[first_nz] == 0) ++first_nz;
    std::size_t last_nz = end - 1;
    while (last_nz > begin && s[last_nz] == 0) --last_nz;
    EXPECT_LE(first_nz, begin + 2);
    EXPECT_GE(last_nz + 3, end);
    EXPECT_NEAR(frequency(s, begin, end), hz(e.divisor), hz(e.divisor) * 0.01);
    const int peak = std::abs(int{*std::max_element(
        s.begin() + static_cast<long>(begin), s.begin() + static_cast<long>(end),
        [](std::int16_t a, std::int16_t b) { return std::abs(int{a}) < std::abs(int{b}); })});
    EXPECT_GT(peak, 0.9 * kPeak);
    EXPECT_LT(peak, 1.2 * kPeak);
    unit += e.sound_units + e.silent_units;
    outside_from = end;
  }
  for (std::size_t i = outside_from; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
}

TEST(ToneRender, BackToBackEntriesHaveNoGapAndEachKeepsItsPitch) {
  const std::vector<console_detail::ToneEntry> entries = {
      {1590, 30, 0}, {2386, 30, 0}, {4772, 30, 0}, {1590, 30, 0}};
  const Samples s = platform::render_segments(play(entries, 5));
  const std::uint64_t origin = sample_of(5);
  const std::size_t begin = sample_of(5) - origin;
  const std::size_t end = sample_of(5 + 120) - origin;
  // One period of the lowest pitch (250 Hz) never passes without full sound.
  EXPECT_GT(weakest_window_peak(s, begin + kRamp, end - kRamp, kRate / 250 + 1), 0.9 * kPeak);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const std::size_t b = sample_of(5 + 30 * k) - origin;
    const std::size_t e = sample_of(5 + 30 * (k + 1)) - origin;
    EXPECT_NEAR(frequency(s, b + 8, e - 8), hz(entries[k].divisor), hz(entries[k].divisor) * 0.01)
        << k;
  }
}

TEST(ToneRender, SoundStartsAndStopsOnARamp) {
  const Samples s = platform::render_segments(play({{11931, 64, 0}}, 0));
  const std::size_t end = sample_of(64);
  for (std::size_t i = 0; i < kRamp; ++i) {
    EXPECT_LE(std::abs(int{s[i]}), 1.2 * kPeak * ramp_gain(i) + 1) << i;
    EXPECT_LE(std::abs(int{s[end - 1 - i]}), 1.2 * kPeak * ramp_gain(i) + 1) << i;
  }
}

TEST(ToneRender, EverySoundAfterOrBeforeSilenceRampsAndNoOtherDoes) {
  // Stretches by units: a pitch, a silent stretch rendered as silence
  // (divisor 0, an entry's silent time), or a gap where nothing was pushed
  // (the device's idle time). Every sounding stretch that follows silence of
  // either kind fades in, every one that silence follows fades out, and a
  // sound that follows sound keeps its level across the boundary.
  struct Stretch {
    std::uint16_t divisor;
    std::uint64_t units;
    bool gap = false;
  };
  const std::vector<std::vector<Stretch>> cases = {
      {{1590, 6}, {0, 4}, {397, 10}},
      {{11931, 64}, {0, 1}, {11931, 64}, {0, 1}, {2386, 30}},
      {{2386, 30}, {4772, 30}, {0, 5}, {1590, 6}},
      {{1590, 20}, {0, 3, true}, {1590, 20}, {397, 20}, {0, 2, true}, {596, 12}},
      {{0, 7}, {4772, 10}, {0, 7, true}, {4772, 10}, {0, 9}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const std::uint64_t first = 333;
    platform::ToneRenderer r(kRate, first);
    std::uint64_t unit = first;
    struct Sounding {
      std::size_t begin, end;
      bool after_silence, before_silence;
    };
    std::vector<Sounding> sounding;
    const std::vector<Stretch>& stretches = cases[c];
    for (std::size_t k = 0; k < stretches.size(); ++k) {
      const Stretch& st = stretches[k];
      const std::uint64_t b = sample_of(unit);
      const std::uint64_t e = sample_of(unit + st.units);
      if (!st.gap) r.push_span(st.divisor, b, e);
      if (st.divisor != 0 && !st.gap) {
        const bool after = k == 0 || stretches[k - 1].divisor == 0 || stretches[k - 1].gap;
        const bool before =
            k + 1 == stretches.size() || stretches[k + 1].divisor == 0 || stretches[k + 1].gap;
        sounding.push_back({static_cast<std::size_t>(b - sample_of(first)),
                            static_cast<std::size_t>(e - sample_of(first)), after, before});
      }
      unit += st.units;
    }
    Samples s(sample_of(unit) - sample_of(first) + kRamp);
    r.render(s.data(), s.size());
    for (const Sounding& t : sounding) {
      SCOPED_TRACE(t.begin);
      for (std::size_t i = 0; i < kRamp; ++i) {
        const double bound = 1.2 * kPeak * ramp_gain(i) + 1;
        if (t.after_silence) {
          EXPECT_LE(std::abs(int{s[t.begin + i]}), bound) << "start " << i;
        }
        if (t.before_silence) {
          EXPECT_LE(std::abs(int{s[t.end - 1 - i]}), bound) << "end " << i;
        }
      }
      // Full sound past the ramps, and across a boundary with sound on
      // both sides.
      const std::size_t from = t.after_silence ? t.begin + kRamp : t.begin;
      const std::size_t to = t.before_silence ? t.end - kRamp : t.end;
      int peak = 0;
      for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{s[i]}));
      EXPECT_GT(peak, 0.9 * kPeak);
      if (!t.after_silence) {
        int at_boundary = 0;
        for (std::size_t i = t.begin; i < t.begin + kRamp / 4; ++i) {
          at_boundary = std::max(at_boundary, std::abs(int{s[i]}));
        }
        EXPECT_GT(at_boundary, 0.5 * kPeak) << "a ramp where sound follows sound";
      }
    }
  }
}

// Whether the player is idle once the game's thread has looked at the
// queue (the device only renders the plan; the game's thread plays).
bool player_idle() {
  console_detail::sound_catch_up();
  return sound::queue().locked([](sound::TonePlayer& pl) { return pl.idle(); });
}

// The clock a feed on virtual time shares with its headless platform.
platform::Headless* virtual_platform = nullptr;
std::int64_t virtual_now() {
  return virtual_platform->now_ns();
}

TEST(ToneRender, DeviceBuffersRenderTheSameSamplesAsOneWholeRun) {
  const std::vector<console_detail::ToneEntry> entries = {
      {1590, 160, 0}, {2386, 160, 0}, {4772, 160, 0}, {11931, 64, 0}, {397, 6, 0}, {596, 6, 7}};
  platform::Headless p;
  virtual_platform = &p;
  platform::DeviceFeed feed(kRate, 256, &virtual_now, false);
  console_detail::set_tone_recording(true);
  console_attach(p, feed);
  for (const auto& e : entries) console_detail::tone_enqueue(e);
  const std::uint64_t first =
      console_detail::tone_timeline().empty()
          ? sound::queue().locked([](sound::TonePlayer& pl) { return pl.pos(); })
          : console_detail::tone_timeline().front().start_unit;
  Samples device;
  std::vector<std::int16_t> buffer(256);
  int quiet = 0;
  while (quiet < 8 && device.size() < 10 * kRate) {
    feed.fill(buffer.data(), buffer.size());
    p.sleep_until(p.now_ns() + 256 * 1'000'000'000LL / kRate);
    const bool silent =
        std::all_of(buffer.begin(), buffer.end(), [](std::int16_t v) { return v == 0; });
    quiet = silent && player_idle() ? quiet + 1 : 0;
    device.insert(device.end(), buffer.begin(), buffer.end());
  }
  console_attach(p);
  const Samples whole = platform::render_segments(play(entries, first));
  const std::size_t sounding_end = sample_of(first + 160 * 3 + 64 + 6 + 6 + 7) - sample_of(first);
  // The first sample of the first tone is the one before the first non-zero.
  const auto nonzero =
      std::find_if(device.begin(), device.end(), [](std::int16_t v) { return v != 0; });
  ASSERT_NE(nonzero, device.end());
  const std::size_t at = static_cast<std::size_t>(nonzero - device.begin()) - 1;
  // Placed one latency after the tone's time: the feed's first buffer was
  // asked for at the time of unit `first`, give or take a unit.
  EXPECT_NEAR(static_cast<double>(at) / kRate * 1e9, static_cast<double>(feed.latency_ns()),
              2048.0 / 1193182 * 1e9 + 1e6);
  ASSERT_GE(device.size(), at + whole.size());
  ASSERT_GE(whole.size(), sounding_end);
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), device.begin() + static_cast<long>(at)));
  EXPECT_TRUE(std::all_of(device.begin() + static_cast<long>(at + whole.size()), device.end(),
                          [](std::int16_t v) { return v == 0; }));
}

TEST(ToneRender, DeviceFeedCountsBuffersAskedForLaterThanABufferPastTheirTime) {
  // One buffer asked for late (by a fraction of a buffer's time), in the
  // silence before a tone or inside it; every other buffer on time.
  struct Case {
    double late_buffers;
    bool in_sound;
    int late_fills;
    int in_sound_fills;
  };
  constexpr std::size_t kBuf = 256;
  const std::int64_t buffer_ns = static_cast<std::int64_t>(kBuf) * 1'000'000'000 / kRate;
  for (const Case c : {Case{0.5, true, 0, 0}, Case{1.5, true, 1, 1}, Case{3, true, 1, 1},
                       Case{1.5, false, 1, 0}, Case{0, true, 0, 0}}) {
    platform::Headless p;
    virtual_platform = &p;
    platform::DeviceFeed feed(kRate, kBuf, &virtual_now, false);
    console_attach(p, feed);
    std::vector<std::int16_t> buffer(kBuf);
    const auto fill = [&](double late) {
      p.sleep_until(p.now_ns() + static_cast<std::int64_t>(late * static_cast<double>(buffer_ns)));
      feed.fill(buffer.data(), buffer.size());
      p.sleep_until(p.now_ns() + buffer_ns);
      return std::any_of(buffer.begin(), buffer.end(), [](std::int16_t v) { return v != 0; });
    };
    for (int i = 0; i < 4; ++i) fill(0);
    if (!c.in_sound) fill(c.late_buffers);
    console_detail::tone_enqueue({1590, 160, 0});  // 275 ms
    int sounding = 0;
    while (sounding < 10) sounding += fill(0) ? 1 : 0;
    if (c.in_sound) {
      EXPECT_TRUE(fill(c.late_buffers)) << c.late_buffers;
    }
    // The rest of the tone, on time.
    while (!player_idle()) fill(0);
    for (int i = 0; i < 4; ++i) fill(0);
    const platform::DeviceFeed::Stats st = feed.stats();
    EXPECT_EQ(st.late_fills, c.late_fills) << c.late_buffers << (c.in_sound ? " in sound" : "");
    EXPECT_EQ(st.late_fills_in_sound, c.in_sound_fills) << c.late_buffers;
    if (c.late_fills > 0) {
      EXPECT_NEAR(static_cast<double>(st.worst_late_ns), c.late_buffers * buffer_ns, 1e5);
    }
    console_attach(p);
  }
}

// ---- The alias floor ----------------------------------------------------------

// How far below the fundamental (dB) the strongest component lies that is
// not an odd harmonic of `freq`.
double spurious_floor_db(const Samples& s, std::size_t from, double freq) {
  constexpr std::size_t n = 32768;
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    // 4-term Blackman-Harris: side lobes below -92 dB.
    const double x = 2 * std::numbers::pi * static_cast<double>(i) / (n - 1);
    const double w =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    a[i] = w * s[from + i];
  }
  test::fft(a);
  const double bin_hz = static_cast<double>(kRate) / n;
  auto near_odd_harmonic = [&](std::size_t bin) {
    const double f = static_cast<double>(bin) * bin_hz;
    for (int k = 1; k * freq < kRate / 2.0 + 10 * bin_hz; k += 2) {
      if (std::abs(f - k * freq) <= 8 * bin_hz) return true;
    }
    return false;
  };
  const auto fundamental_bin = static_cast<std::size_t>(std::lround(freq / bin_hz));
  double fundamental = 0;
  for (std::size_t b = fundamental_bin - 4; b <= fundamental_bin + 4; ++b) {
    fundamental = std::max(fundamental, std::abs(a[b]));
  }
  double worst = 1e-12;
  for (std::size_t b = 0; b <= n / 2; ++b) {
    if (!near_odd_harmonic(b)) worst = std::max(worst, std::abs(a[b]));
  }
  return 20 * std::log10(fundamental / worst);
}

TEST(ToneRender, A3000HzToneHasNoAudibleAliases) {
  const std::uint16_t divisor = 1193182 / 3000;
  const Samples s = platform::render_segments(play({{divisor, 600, 0}}, 0));
  ASSERT_GT(s.size(), 4096u + 32768u);
  const double floor_db = spurious_floor_db(s, 4096, hz(divisor));
  EXPECT_GE(floor_db, 60.0);
  RecordProperty("spurious_floor_db", std::to_string(floor_db));

  // About a quarter of full scale.
  double power = 0;
  for (std::size_t i = 4096; i < 4096 + 32768; ++i) power += static_cast<double>(s[i]) * s[i];
  EXPECT_NEAR(std::sqrt(power / 32768), kPeak, 0.1 * kPeak);

  // The measurement does catch aliasing: a plain square wave fails it.
  Samples naive(s.size());
  for (std::size_t i = 0; i < naive.size(); ++i) {
    const double phase = std::fmod(static_cast<double>(i) * hz(divisor) / kRate, 1.0);
    naive[i] = static_cast<std::int16_t>(phase < 0.5 ? kPeak : -kPeak);
  }
  const double naive_db = spurious_floor_db(naive, 4096, hz(divisor));
  EXPECT_LT(naive_db, 40.0);
  std::printf(
      "3000 Hz: strongest non-harmonic %.1f dB below the fundamental (plain square %.1f dB)\n",
      floor_db, naive_db);
}

}  // namespace
