// The system's clocks as the native backends read them: CLOCK_MONOTONIC for
// the game's time (the sound device places its tones on the same clock) and
// the local time of day.
#pragma once

#include <time.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstdint>

#include "console/timer.hpp"

namespace platform {

inline std::int64_t monotonic_ns() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * timer::kNsPerSecond + ts.tv_nsec;
}

// Sleeps until the monotonic time `t_ns`: never earlier, a signal included.
inline void sleep_until_monotonic(std::int64_t t_ns) {
#ifdef _WIN32
  // Sleep() counts whole milliseconds; the call under it, ntdll's
  // NtDelayExecution, counts 100 ns units, and wakes as precisely as the
  // system's timer goes (1 ms once SDL has set it, finer under wine, whose
  // server-side waitable timers wake later than it on a busy machine). A
  // wake-up that is still early sleeps again.
  using Delay = long(__stdcall*)(unsigned char alertable, LARGE_INTEGER* interval);
  static const auto delay = reinterpret_cast<Delay>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution")));
  for (std::int64_t left = t_ns - monotonic_ns(); left > 0; left = t_ns - monotonic_ns()) {
    LARGE_INTEGER interval;
    interval.QuadPart = -((left + 99) / 100);  // relative, in 100 ns units
    if (delay != nullptr) {
      delay(0, &interval);
    } else {
      Sleep(static_cast<DWORD>((left + 999'999) / 1'000'000));
    }
  }
#else
  const struct timespec ts = {static_cast<time_t>(t_ns / timer::kNsPerSecond),
                              static_cast<long>(t_ns % timer::kNsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
#endif
}

// Nanoseconds since local midnight.
inline std::int64_t local_time_of_day_ns() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local {};
#ifdef _WIN32
  localtime_s(&local, &ts.tv_sec);
#else
  localtime_r(&ts.tv_sec, &local);
#endif
  const std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return seconds * timer::kNsPerSecond + ts.tv_nsec;
}

}  // namespace platform
