// Delays on the 18.2 Hz clock tick, on the console's clock: the platform's
// time less every stretch the game was held (hold.cpp).
#include <cmath>
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/port.hpp"
#include "console/timer.hpp"

namespace {

using timer::kTickCycles;

// The ticks of a delay of s seconds: s * 18.20648193359375 (the PC software's
// 1193180 Hz over the tick's 65536 cycles, see timer.hpp) to the nearest whole
// number, an exact half to the even one. The product is rounded to a double
// first; when that lands on a half, fma gives the exact rounding error, which
// says whether the true product lies above the half, below it or on it.
long long delay_ticks(double s) {
  constexpr double kTicksPerSecond =
      static_cast<double>(timer::kSecondsToTicksHz) / static_cast<double>(kTickCycles);
  static_assert(kTicksPerSecond == 18.20648193359375, "the tick rate is exact in binary");
  const double p = s * kTicksPerSecond;
  const double below = std::floor(p);
  if (p - below != 0.5) return static_cast<long long>(std::nearbyint(p));
  const double error = std::fma(s, kTicksPerSecond, -p);
  if (error > 0) return static_cast<long long>(below) + 1;
  if (error < 0) return static_cast<long long>(below);
  return static_cast<long long>(std::nearbyint(p));
}

}  // namespace

namespace console_detail {

std::int64_t tick_of(std::int64_t t_ns) {
  return timer::periods_at(t_ns, kTickCycles);
}

std::int64_t tick_start_ns(std::int64_t tick) {
  return timer::period_start_ns(tick, kTickCycles);
}

std::int64_t clock_now_ns() {
  return platform().now_ns() - held_ns();
}

void clock_sleep_until(std::int64_t t_ns) {
  platform().sleep_until(t_ns + held_ns());
  hold_while_hidden();
}

}  // namespace console_detail

void delay_seconds(double s) {
  if (!(s >= 0.0 && s <= 86400.0))
    console_fault("delay of " + std::to_string(s) + " s outside 0..86400");
  const long long n = delay_ticks(s);
  console_present();
  using namespace console_detail;
  for (long long i = 0; i < n; ++i) {
    const std::int64_t tick = tick_of(clock_now_ns());
    const std::int64_t next = tick_start_ns(tick + 1);
    while (tick_of(clock_now_ns()) == tick) clock_sleep_until(next);
    if (i + 1 == n) sound_paced_to(next);
  }
  console_detail::sound_catch_up();
  console_detail::note_wait();
}
