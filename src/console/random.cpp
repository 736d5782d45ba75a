// The random numbers: the PC software's generator seeded from the clock, and
// draws a test may script ahead.
#include <cmath>
#include <deque>
#include <random>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/port.hpp"

namespace {

struct RandomState {
  std::mt19937 generator{0};
  std::deque<double> script;
  std::uint64_t draws = 0;
};

RandomState& rnd() {
  static RandomState state;
  return state;
}

}  // namespace

namespace console_detail {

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
