// Time on the PC's programmable timer, which counts 1193182 cycles a second:
// the clock tick is 65536 cycles, the tone unit 2048. Counting periods of a
// whole number of cycles in nanoseconds needs products beyond 64 bits, so the
// arithmetic is exact in 128 bits.
#pragma once

#include <cstdint>

namespace timer {

__extension__ using Wide = __int128;

inline constexpr std::int64_t kTimerHz = 1193182;
inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// The number of whole periods of `cycles` timer cycles that have passed at
// t_ns >= 0: floor(t_ns * 1193182 / (cycles * 1e9)).
constexpr std::int64_t periods_at(std::int64_t t_ns, std::int64_t cycles) {
  return static_cast<std::int64_t>(static_cast<Wide>(t_ns) * kTimerHz /
                                   (static_cast<Wide>(cycles) * kNsPerSecond));
}

// The first nanosecond of period n, rounded up so it is never early: the
// smallest t with periods_at(t, cycles) == n, ceil(n * cycles * 1e9 / 1193182).
constexpr std::int64_t period_start_ns(std::int64_t n, std::int64_t cycles) {
  const Wide num = static_cast<Wide>(n) * cycles * kNsPerSecond;
  return static_cast<std::int64_t>((num + kTimerHz - 1) / kTimerHz);
}

}  // namespace timer
