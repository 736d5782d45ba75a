// Time on the PC's programmable timer, which counts 1193182 cycles a second:
// the clock tick is 65536 cycles, the tone unit 2048. Counting periods of a
// whole number of cycles in nanoseconds needs products beyond 64 bits, so the
// arithmetic is exact in 128 bits.
#pragma once

#include <cstdint>

namespace timer {

__extension__ using Wide = __int128;

// The timer's input: the PC's 14.31818 MHz crystal divided by 12, 1193181.8
// cycles a second, counted as 1193182. Clock ticks and tone units pass at this
// rate, and a tone's divisor divides it.
inline constexpr std::int64_t kTimerHz = 1193182;
// The same clock as the PC's software states it when it turns seconds into
// ticks: 1193180 cycles a second, which makes the tick rate 1193180 / 65536 =
// 18.20648193359375 a second, exact in binary. Only that conversion uses it
// (delay_seconds' count of ticks); the ticks it counts are then waited for on
// the 1193182 Hz clock, as on the PC, so a delay of s seconds lasts its
// count of real ticks (the two figures differ by 1.7 parts per million).
inline constexpr std::int64_t kSecondsToTicksHz = 1193180;
// The system clock's tick (18.2 a second), and the tone player's step: 32 to
// a tick.
inline constexpr std::int64_t kTickCycles = 65536;
inline constexpr std::int64_t kToneUnitCycles = kTickCycles / 32;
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
