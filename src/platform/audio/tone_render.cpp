/*
 * Turns a queue of pitched and silent stretches, measured in samples, into 16-bit sound. push and
 * push_span add stretches at the covered end; render consumes them from the front, split at
 * whatever buffer sizes the caller asks for. The run start and oscillator phase outlive a render
 * call, so a tone cut by a buffer boundary continues without a click. There is no lock here:
 * pushing and rendering share the queue and positions, so the caller must not overlap them.
 */
#include "platform/audio/tone_render.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {
// Harmonics stop below this frequency: nothing reaches the Nyquist limit.
constexpr double kTopHarmonicHz = 20000.0;
// Peak of the ideal square wave: a quarter of full scale.
constexpr double kAmplitude = 0.25 * 32767.0;
}  // namespace

// covered_end_ copies pos_, so pos_ must stay declared before it in the class.
ToneRenderer::ToneRenderer(std::int64_t rate, std::uint64_t first_unit)
    : rate_(rate),
      ramp_(static_cast<std::uint64_t>(rate / 1000)),  // 1 ms
      pos_(sound::unit_start_sample(first_unit, rate)),
      covered_end_(pos_),
      unit_end_(first_unit) {}

void ToneRenderer::push(const sound::ToneSegment& s) {
  if (s.units == 0) return;
  const std::uint64_t end_unit = s.start_unit + s.units;
  // The end comes from the absolute unit number, so rounding does not add up: at 48000 Hz units 1,
  // 2 and 3 start at samples 82, 164 and 247, giving lengths of 82, 82 and 83.
  const std::uint64_t end = sound::unit_start_sample(end_unit, rate_);
  const std::uint64_t begin = covered_end_;
  covered_end_ = end;
  unit_end_ = end_unit;
  if (end == begin) return;
  // Neighbouring stretches of one pitch merge, so a ramp never sits at a
  // boundary that only the device's buffer made.
  if (!segments_.empty() && segments_.back().divisor == s.divisor &&
      segments_.back().end == begin) {
    segments_.back().end = end;
    return;
  }
  segments_.push_back(Pending{s.divisor, begin, end});
}

void ToneRenderer::push_span(std::uint16_t divisor, std::uint64_t begin, std::uint64_t end) {
  if (begin < covered_end_) begin = covered_end_;
  // Rendering may have run past the covered end in silence: with pos_ at 164, a span [120, 200)
  // keeps only [164, 200).
  if (begin < pos_) begin = pos_;
  if (end <= begin) return;
  covered_end_ = end;
  if (!segments_.empty() && segments_.back().divisor == divisor && segments_.back().end == begin) {
    segments_.back().end = end;
    return;
  }
  segments_.push_back(Pending{divisor, begin, end});
}

bool ToneRenderer::sound_pending() const {
  // Finished stretches stay queued until render next looks at the front, hence the test against
  // pos_.
  return std::any_of(segments_.begin(), segments_.end(),
                     [this](const Pending& p) { return p.divisor != 0 && p.end > pos_; });
}

void ToneRenderer::set_pitch(std::uint16_t divisor) {
  if (divisor == divisor_) return;
  divisor_ = divisor;
  const double freq = static_cast<double>(sound::kTimerHz) / divisor;
  phase_step_ = freq / static_cast<double>(rate_);
  // At 48000 Hz the limit is 20000, so a 1000 Hz tone gets k = 1 to 19, ten harmonics. A pitch at
  // or above the limit gets none and renders as zeros.
  const double top = std::min(kTopHarmonicHz, 0.45 * static_cast<double>(rate_));
  harmonic_weight_.clear();
  for (int k = 1; k * freq < top; k += 2) harmonic_weight_.push_back(1.0 / k);
}

void ToneRenderer::render_tone(std::int16_t* out, std::size_t n, const Pending& seg,
                               bool silence_follows) {
  set_pitch(seg.divisor);
  const double scale = kAmplitude * 4.0 / std::numbers::pi;
  const double ramp = static_cast<double>(ramp_);
  const std::size_t harmonics = harmonic_weight_.size();
  for (std::size_t i = 0; i < n; ++i, ++pos_) {
    // sin(k x) for odd k by the recurrence s(k+2) = 2 cos(2x) s(k) - s(k-2).
    const double x = 2.0 * std::numbers::pi * phase_;
    const double s1 = std::sin(x);
    const double c2 = 2.0 * std::cos(2.0 * x);
    double sum = harmonics > 0 ? s1 : 0.0;
    // sin(-x) seeds the recurrence, so its first step yields sin(3x).
    double prev = -s1;
    double cur = s1;
    for (std::size_t h = 1; h < harmonics; ++h) {
      const double next = c2 * cur - prev;
      prev = cur;
      cur = next;
      sum += next * harmonic_weight_[h];
    }
    double gain = 1.0;
    const std::uint64_t since = pos_ - run_begin_;
    if (since < ramp_) {
      gain = 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(since) + 0.5) / ramp);
    }
    if (silence_follows) {
      const std::uint64_t to_end = seg.end - 1 - pos_;
      if (to_end < ramp_) {
        // A tone shorter than two ramps takes the lower of both gains: 60 samples with 48-sample
        // ramps peak near 0.68 of full gain.
        gain = std::min(gain, 0.5 - 0.5 * std::cos(std::numbers::pi *
                                                   (static_cast<double>(to_end) + 0.5) / ramp));
      }
    }
    out[i] = static_cast<std::int16_t>(std::lround(scale * sum * gain));
    phase_ += phase_step_;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

void ToneRenderer::render(std::int16_t* out, std::size_t n) {
  while (n > 0) {
    while (!segments_.empty() && segments_.front().end <= pos_) segments_.pop_front();
    if (segments_.empty() || segments_.front().begin > pos_) {
      // Nothing pushed for these samples: silence.
      const std::uint64_t until = segments_.empty() ? pos_ + n : segments_.front().begin;
      const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, until - pos_));
      std::fill(out, out + k, std::int16_t{0});
      out += k;
      n -= k;
      pos_ += k;
      in_run_ = false;
      continue;
    }
    const Pending seg = segments_.front();
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, seg.end - pos_));
    if (seg.divisor == 0) {
      std::fill(out, out + k, std::int16_t{0});
      pos_ += k;
      in_run_ = false;
    } else {
      if (!in_run_) {
        in_run_ = true;
        // Only silence resets the run; a change of pitch between touching tones keeps the phase
        // and gets no ramp.
        run_begin_ = pos_;
        phase_ = 0;
      }
      // Sound stops after this stretch unless the next one sounds too and
      // starts where this one ends (a gap where nothing was pushed is
      // silence as well).
      const bool silence_follows =
          segments_.size() < 2 || segments_[1].divisor == 0 || segments_[1].begin > seg.end;
      // render_tone advances pos_ itself, unlike the silent branches.
      render_tone(out, k, seg, silence_follows);
    }
    out += k;
    n -= k;
  }
}

std::vector<std::int16_t> render_segments(const std::vector<sound::ToneSegment>& segments,
                                          std::int64_t rate) {
  if (segments.empty()) return {};
  ToneRenderer r(rate, segments.front().start_unit);
  for (const sound::ToneSegment& s : segments) r.push(s);
  std::vector<std::int16_t> out(r.covered_end() - r.sample_pos());
  r.render(out.data(), out.size());
  return out;
}

}  // namespace platform
