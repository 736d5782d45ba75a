// The tone measurement of the sound benchmark on streams a real recording
// can hold: dropouts inside a tone, pitch changes, too little to measure.
#include "sound_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 48000;

// A sine of `freq` for `n` samples, going on from `phase` (cycles).
void append_tone(std::vector<std::int16_t>& s, double freq, std::size_t n, double& phase) {
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(
        static_cast<std::int16_t>(std::lround(8000 * std::sin(2 * std::numbers::pi * phase))));
    phase += freq / kRate;
  }
}

TEST(SoundAnalysis, DropoutsInsideATonePlaceEveryPieceInsideTheStream) {
  // A dropout shorter than the silence between stretches, with the phase
  // shifted after it: both sides are one pitch, so their crossing lines are
  // parallel and meet nowhere. Cases: the dropout's length in samples and
  // the phase shift it leaves (cycles).
  struct Case {
    std::size_t gap;
    double shift;
  };
  for (const Case c : {Case{0, 0.37}, Case{7, 0.0}, Case{20, 0.25}, Case{31, 0.5}}) {
    std::vector<std::int16_t> s(500, 0);
    double phase = 0;
    append_tone(s, 1000, 4800, phase);
    s.insert(s.end(), c.gap, 0);
    phase += c.shift;
    append_tone(s, 1000, 4800, phase);
    s.insert(s.end(), 500, 0);
    const std::vector<bench::MeasuredTone> tones = bench::find_tones(s, kRate);
    ASSERT_FALSE(tones.empty()) << "gap " << c.gap;
    double last_end = 0;
    for (const bench::MeasuredTone& t : tones) {
      EXPECT_GE(t.start, 499) << "gap " << c.gap;
      EXPECT_LE(t.end, static_cast<double>(s.size())) << "gap " << c.gap;
      EXPECT_LE(t.start, t.end) << "gap " << c.gap;
      EXPECT_GE(t.start, last_end - 1e-9) << "gap " << c.gap;
      last_end = t.end;
    }
    EXPECT_NEAR(tones.front().freq_hz, 1000, 5) << "gap " << c.gap;
    // The report takes whatever was found without failing.
    const bench::ToneReport r = bench::check_tones(tones, static_cast<std::int64_t>(kRate));
    EXPECT_EQ(r.tones, static_cast<int>(tones.size()));
  }
}

TEST(SoundAnalysis, AHandOverBetweenPitchesIsFoundWhereItIs) {
  std::vector<std::int16_t> s(300, 0);
  double phase = 0;
  append_tone(s, 700, 480 * 10, phase);
  const double join = static_cast<double>(s.size());
  append_tone(s, 1000, 480 * 10, phase);
  s.insert(s.end(), 300, 0);
  const std::vector<bench::MeasuredTone> tones = bench::find_tones(s, kRate);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].start, 300, 0.5);
  EXPECT_NEAR(tones[1].start, join, 1.0);
  EXPECT_NEAR(tones[0].freq_hz, 700, 1);
  EXPECT_NEAR(tones[1].freq_hz, 1000, 1);
}

TEST(SoundAnalysis, SpurOfTooLittleSoundIsNoFigure) {
  for (std::size_t n : {0u, 1u, 40u}) {
    const std::vector<std::int16_t> s(n, 100);
    const bench::Spur spur = bench::strongest_spur(s, kRate, 3000);
    EXPECT_EQ(spur.fundamental_hz, 0) << n;
  }
  // A pitch below the first bin's lobe or above half the rate.
  const std::vector<std::int16_t> s(4096, 100);
  EXPECT_EQ(bench::strongest_spur(s, kRate, 0).fundamental_hz, 0);
  EXPECT_EQ(bench::strongest_spur(s, kRate, 30000).fundamental_hz, 0);
  // A pitch whose lobe reaches below bin 0 stays within the spectrum.
  EXPECT_TRUE(std::isfinite(bench::strongest_spur(s, kRate, 1).below_fundamental_db));
}

}  // namespace
