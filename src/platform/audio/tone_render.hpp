// Renders the tone player's segments into 16-bit samples: unit u starts at
// sample floor(u * 2048 * rate / 1193182), so every entry is exact to the
// sample and lengths never drift. The square wave is built from its odd
// harmonics below 20 kHz (no aliasing), at about a quarter of full scale,
// with short raised-cosine ramps where sound starts after silence and where
// it stops before silence, inside the sounding time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "console/tone_units.hpp"

namespace platform {

inline constexpr std::int64_t kAudioRate = 48000;

class ToneRenderer {
 public:
  // The first sample rendered is the first of unit `first_unit`.
  explicit ToneRenderer(std::int64_t rate = kAudioRate, std::uint64_t first_unit = 0);

  // Appends the next segment; each starts where the one before ended.
  void push(const sound::ToneSegment& s);
  // Appends a stretch by its samples, [begin, end) at one pitch (divisor 0
  // for silence), at or after covered_end(); the samples between are silent.
  // What lies before sample_pos() has been rendered and is left out.
  void push_span(std::uint16_t divisor, std::uint64_t begin, std::uint64_t end);
  // True while pushed sound is still to be rendered.
  bool sound_pending() const;
  // The next sample to render, counted from unit 0.
  std::uint64_t sample_pos() const { return pos_; }
  // The sample where the pushed segments end.
  std::uint64_t covered_end() const { return covered_end_; }
  // The unit where the pushed segments end.
  std::uint64_t unit_end() const { return unit_end_; }
  // Samples of lookahead a ramp needs: segments should cover the samples to
  // render plus this many, else the end of what is covered counts as silence.
  std::uint64_t ramp_samples() const { return ramp_; }
  std::int64_t rate() const { return rate_; }

  // Renders the next n samples.
  void render(std::int16_t* out, std::size_t n);

 private:
  struct Pending {
    std::uint16_t divisor;
    std::uint64_t begin;  // first sample
    std::uint64_t end;    // one past the last sample
  };
  void render_tone(std::int16_t* out, std::size_t n, const Pending& seg, bool silence_follows);
  void set_pitch(std::uint16_t divisor);

  std::int64_t rate_;
  std::uint64_t ramp_;
  std::uint64_t pos_;
  std::uint64_t covered_end_;
  std::uint64_t unit_end_;
  std::deque<Pending> segments_;
  // The sound since the last silence: its first sample, and the oscillator.
  std::uint64_t run_begin_ = 0;
  bool in_run_ = false;
  double phase_ = 0;  // in cycles, 0..1
  std::uint16_t divisor_ = 0;
  double phase_step_ = 0;
  std::vector<double> harmonic_weight_;  // 1/k for k = 1, 3, 5, ...
};

// The samples of a whole run of segments, from the first one's start, with
// silence after the last (for tests and measurements).
std::vector<std::int16_t> render_segments(const std::vector<sound::ToneSegment>& segments,
                                          std::int64_t rate = kAudioRate);

}  // namespace platform
