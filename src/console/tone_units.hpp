// The tone unit grid, which the player and every sound driver share: a tone
// unit is 2048 timer cycles (1/32 of a clock tick), and unit u covers
// [u, u + 1) * 2048 / 1193182 s of the sound clock. A stretch of the player's
// output is a ToneSegment: units from a start unit at one pitch.
#pragma once

#include <cstdint>

#include "console/timer.hpp"

namespace sound {

using timer::kTimerHz;
inline constexpr std::int64_t kUnitCycles = timer::kToneUnitCycles;

// A stretch of units with one pitch: divisor 0 is silence (the speaker sounds
// at 1193182 / divisor Hz).
struct ToneSegment {
  std::uint64_t start_unit = 0;
  std::uint16_t divisor = 0;
  std::uint64_t units = 0;
  bool operator==(const ToneSegment&) const = default;
};

// The unit that contains t_ns (0 before the clock's start).
constexpr std::uint64_t unit_of_ns(std::int64_t t_ns) {
  if (t_ns <= 0) return 0;
  return static_cast<std::uint64_t>(timer::periods_at(t_ns, kUnitCycles));
}

// The first nanosecond of unit u (never early).
constexpr std::int64_t unit_start_ns(std::uint64_t unit) {
  return timer::period_start_ns(static_cast<std::int64_t>(unit), kUnitCycles);
}

// The first sample of unit u at `rate` samples per second.
constexpr std::uint64_t unit_start_sample(std::uint64_t unit, std::int64_t rate) {
  return static_cast<std::uint64_t>(static_cast<timer::Wide>(unit) * kUnitCycles * rate / kTimerHz);
}

// The number of units that start before sample s: the smallest u with
// unit_start_sample(u) >= s.
constexpr std::uint64_t units_before_sample(std::uint64_t s, std::int64_t rate) {
  const timer::Wide den = static_cast<timer::Wide>(kUnitCycles) * rate;
  return static_cast<std::uint64_t>((static_cast<timer::Wide>(s) * kTimerHz + den - 1) / den);
}

}  // namespace sound
