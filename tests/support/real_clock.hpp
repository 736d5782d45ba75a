// A platform in real time on the monotonic clock with no screen or keyboard,
// whose faults throw: the device tests and the sound benchmarks run the
// console's player against it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/port.hpp"
#include "platform/audio/device_feed.hpp"
#include "platform/system_clock.hpp"

namespace test {

class RealClock final : public platform::Platform {
 public:
  void present(const ScreenBuffer&, const CursorState&) override {}
  void take_keys() override {}
  std::int64_t now_ns() override { return platform::DeviceFeed::monotonic_ns(); }
  void sleep_until(std::int64_t t_ns) override { platform::sleep_until_monotonic(t_ns); }
  // No keys ever come; a hidden display coming back ends the wait.
  void wait_input(std::int64_t t_ns) override {
    sleep_until(display_available() ? t_ns : std::min(t_ns, hidden_until_ns));
  }
  std::int64_t time_of_day_ns() override { return now_ns(); }
  // Hidden until this time: the console holds the game meanwhile.
  bool display_available() override { return now_ns() >= hidden_until_ns; }
  void shutdown() override { ended = true; }
  void report_fault(const std::string&) override { fault_reported_ns = now_ns(); }
  [[noreturn]] void fatal(const std::string& message) override { throw platform::Fault(message); }
  [[noreturn]] void interrupt() override { throw platform::Interrupted("interrupted"); }

  bool ended = false;
  std::int64_t fault_reported_ns = 0;
  std::int64_t hidden_until_ns = 0;
};

}  // namespace test
