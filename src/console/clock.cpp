// Delays on the 18.2 Hz clock tick and the random numbers.
#include <cmath>
#include <deque>
#include <random>
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/port.hpp"
#include "console/timer.hpp"

namespace {

using timer::kTickCycles;

struct ClockState {
  std::int64_t held_ns = 0;  // platform time spent held, all stretches
};

ClockState& clk() {
  static ClockState state;
  return state;
}

struct RandomState {
  std::mt19937 generator{0};
  std::deque<double> script;
  std::uint64_t draws = 0;
};

RandomState& rnd() {
  static RandomState state;
  return state;
}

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
  return platform().now_ns() - clk().held_ns;
}

void clock_sleep_until(std::int64_t t_ns) {
  platform().sleep_until(t_ns + clk().held_ns);
  hold_while_hidden();
}

bool hold_while_hidden() {
  platform::Platform& p = platform();
  if (p.display_available()) return false;
  const std::int64_t start = p.now_ns();
  sound_hold(true);
  KeyBuffer typed;
  while (!p.display_available()) {
    // The display coming back wakes the wait (a resize, a window shown
    // again; a backend that has no event for it looks on its own).
    p.wait_input(platform::kNoDeadline);
    p.collect_keys(typed);
    while (!typed.empty()) {                     // typed unseen: dropped
      if (typed.pop() == "\x03") p.interrupt();  // Ctrl+C: the one way out from here
    }
  }
  clk().held_ns += p.now_ns() - start;
  sound_hold(false);
  return true;
}

void clock_reset() {
  clk() = ClockState{};
}

std::int64_t held_ns() {
  return clk().held_ns;
}

void random_reset() {
  rnd() = RandomState{};
}

void random_script(const std::vector<double>& values) {
  rnd().script.insert(rnd().script.end(), values.begin(), values.end());
}

std::uint64_t random_draw_count() {
  return rnd().draws;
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

double random_unit() {
  RandomState& r = rnd();
  ++r.draws;
  if (!r.script.empty()) {
    const double v = r.script.front();
    r.script.pop_front();
    return v;
  }
  // 31 random bits: k / 2^31 for k in 0 .. 2^31 - 1, never 1.
  const std::uint32_t k = r.generator() >> 1;
  return std::ldexp(static_cast<double>(k), -31);
}

void random_seed_from_clock() {
  const std::int64_t ticks = console_detail::tick_of(console_detail::platform().time_of_day_ns());
  rnd().generator.seed(static_cast<std::mt19937::result_type>(ticks));
}
