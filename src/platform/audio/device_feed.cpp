#include "platform/audio/device_feed.hpp"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "console/timer.hpp"
#include "platform/system_clock.hpp"

namespace platform {

namespace {

using timer::kNsPerSecond;
using timer::Wide;

// The latency beyond one buffer: the renderer's look-ahead for its ramps
// (1 ms), and 2 ms that the device thread keeps behind the present, so a
// tone stamped with the tick boundary of a delay that the game thread left
// a little late still finds the player there. (The game thread wakes from a
// delay well within 0.1 ms on an idle machine; a wake later than the 2 ms
// only starts that tone as soon as it can, a late start.)
constexpr std::int64_t kLatencyMarginNs = 3'000'000;
// A sound after silence keeps the unit grid when it lies this close to
// where the clock puts it.
constexpr std::int64_t kGridToleranceNs = 500'000;
// The earliest-callback estimate creeps later by this much per second of
// samples, so a device clock a little slower than ours is followed.
constexpr std::int64_t kCreepPpm = 20;
// A sound this late after a stall keeps its time: only the rest of it sounds.
constexpr std::int64_t kStaleNs = 50'000'000;
// Silence with nothing to play before the device thread rests.
constexpr std::int64_t kRestAfterNs = 300'000'000;
// wait_until_heard() gives up on a device that renders nothing for this long.
constexpr std::int64_t kStallNs = 500'000'000;

std::int64_t ns_of_samples(std::uint64_t samples, std::int64_t rate) {
  return static_cast<std::int64_t>(static_cast<Wide>(samples) * kNsPerSecond / rate);
}

bool has_sound(const std::vector<sound::ToneSegment>& segments) {
  return std::any_of(segments.begin(), segments.end(),
                     [](const sound::ToneSegment& s) { return s.divisor != 0; });
}

}  // namespace

std::int64_t DeviceFeed::monotonic_ns() {
  return platform::monotonic_ns();
}

DeviceFeed::DeviceFeed(std::int64_t rate, std::size_t buffer_samples, Clock clock, bool may_rest)
    : rate_(rate),
      buffer_(buffer_samples),
      clock_(clock),
      latency_ns_(ns_of_samples(buffer_samples, rate) + kLatencyMarginNs),
      may_rest_(may_rest),
      renderer_(rate, 0) {}

void DeviceFeed::attached(sound::Source& source, std::uint64_t) {
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    pending_.clear();
    restart_ = true;
  }
  source_.store(&source);
}

void DeviceFeed::played(const sound::ToneSegment& s) {
  std::lock_guard<std::mutex> lock(pending_mutex_);
  if (!pending_.empty()) {
    sound::ToneSegment& last = pending_.back();
    if (last.divisor == s.divisor && last.start_unit + last.units == s.start_unit) {
      last.units += s.units;
      return;
    }
  }
  pending_.push_back(s);
}

void DeviceFeed::wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++wakes_;
  wake_time_ns_ = clock_();
  cv_.notify_all();
}

void DeviceFeed::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  cv_.notify_all();
}

bool DeviceFeed::wait_to_suspend() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Resting, and no tone has come since the device thread last looked.
  cv_.wait(lock, [this] { return stopping_ || (resting_.load() && wakes_ == wakes_seen_); });
  if (stopping_) return false;
  suspended_ = true;
  wakes_reported_ = wakes_;
  cv_.notify_all();
  return true;
}

bool DeviceFeed::wait_for_wake() {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return stopping_ || wakes_ != wakes_reported_; });
  wakes_reported_ = wakes_;
  return !stopping_;
}

void DeviceFeed::forget_played() {
  std::lock_guard<std::mutex> lock(pending_mutex_);
  pending_.clear();
  restart_ = true;  // what comes next is placed afresh
}

void DeviceFeed::resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  suspended_ = false;
  resumed_ = true;
}

DeviceFeed::Stats DeviceFeed::stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Stats s = stats_;
  s.samples = rendered_.load();
  s.late_starts = late_starts_.load();
  return s;
}

void DeviceFeed::wait_until_heard() {
  std::uint64_t last = rendered_.load();
  std::int64_t last_move = clock_();
  for (;;) {
    std::uint64_t end = 0;
    bool waiting = false;
    {
      std::lock_guard<std::mutex> lock(pending_mutex_);
      end = sound_end_;
      waiting = has_sound(pending_);
    }
    const std::uint64_t rendered = rendered_.load();
    // Two buffers after the last sound: it has left the callback and the
    // device has taken it.
    if (!waiting && (resting_.load() || rendered >= end + 2 * buffer_)) return;
    const std::int64_t now = clock_();
    if (rendered != last) {
      last = rendered;
      last_move = now;
    } else if (now - last_move >= kStallNs) {
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) return;
    cv_.wait_for(lock, std::chrono::milliseconds(20));
  }
}

std::int64_t DeviceFeed::sample_at(std::int64_t sound_ns) const {
  const Wide num = static_cast<Wide>(sound_ns - offset_ns_) * rate_;
  // Rounded down, below zero too.
  return static_cast<std::int64_t>(num >= 0 ? num / kNsPerSecond
                                            : -((-num + kNsPerSecond - 1) / kNsPerSecond));
}

std::int64_t DeviceFeed::tie_to_clock(std::int64_t sound_now, std::size_t n) {
  const std::int64_t asked = sound_now - ns_of_samples(renderer_.sample_pos(), rate_);
  if (!have_offset_) {
    have_offset_ = true;
    offset_ns_ = asked;
    last_asked_ns_ = asked;
    return 0;
  }
  // Later than the buffer before it was, by this much: a device that
  // shifted its schedule once is late once, not for every buffer after.
  const std::int64_t slip = std::max<std::int64_t>(asked - last_asked_ns_, 0);
  last_asked_ns_ = asked;
  offset_ns_ += static_cast<std::int64_t>(n) * kCreepPpm * 1000 / rate_;
  if (asked <= offset_ns_) {
    offset_ns_ = asked;
    return slip;
  }
  if (asked - offset_ns_ > latency_ns_) {
    // Later than the latency covers: the device stalled or ran dry. Tie
    // afresh, and place what follows by the clock: the rest of a sound that
    // was due meanwhile sounds only where it is still due.
    offset_ns_ = asked;
    have_grid_ = false;
    in_sound_ = false;
  }
  // A callback a little late is only late: the device's own clock has not
  // moved, and a tie to it would move the next sounds.
  return slip;
}

std::uint64_t DeviceFeed::units_needed(std::size_t n) const {
  // Everything up to the buffer's end plus the ramps' look-ahead.
  const std::uint64_t end = renderer_.sample_pos() + n + renderer_.ramp_samples();
  const std::int64_t t = offset_ns_ + ns_of_samples(end, rate_) - latency_ns_;
  std::uint64_t units = sound::unit_of_ns(t) + 1;
  if (have_grid_ && in_sound_) {
    const std::int64_t on_grid = static_cast<std::int64_t>(end) - grid_base_;
    if (on_grid > 0) {
      units =
          std::max(units, sound::units_before_sample(static_cast<std::uint64_t>(on_grid), rate_));
    }
  }
  return units;
}

void DeviceFeed::place(const sound::ToneSegment& s) {
  if (s.divisor == 0) {
    in_sound_ = false;
    return;
  }
  const auto grid = [this](std::uint64_t unit) {
    return grid_base_ + static_cast<std::int64_t>(sound::unit_start_sample(unit, rate_));
  };
  if (!in_sound_) {
    // Sound after silence: where its time plus the latency falls, or on
    // the grid when that is close enough.
    const auto earliest =
        static_cast<std::int64_t>(std::max(renderer_.sample_pos(), renderer_.covered_end()));
    const std::int64_t want = sample_at(sound::unit_start_ns(s.start_unit) + latency_ns_);
    const std::int64_t tolerance = kGridToleranceNs * rate_ / kNsPerSecond;
    if (!have_grid_ || std::abs(grid(s.start_unit) - want) > tolerance ||
        grid(s.start_unit) < earliest) {
      std::int64_t at = want;
      if (at < earliest) {
        // Late: a little, and the sound starts as soon as it can; by more
        // than a stale sound is worth, it keeps its time and only what is
        // still due sounds (after a stall).
        if (earliest - at <= kStaleNs * rate_ / kNsPerSecond) at = earliest;
        late_starts_.fetch_add(1, std::memory_order_relaxed);
      }
      grid_base_ = at - static_cast<std::int64_t>(sound::unit_start_sample(s.start_unit, rate_));
      have_grid_ = true;
    }
    in_sound_ = true;
  }
  const std::int64_t begin = grid(s.start_unit);
  const std::int64_t end = grid(s.start_unit + s.units);
  if (end <= 0) return;
  renderer_.push_span(s.divisor, static_cast<std::uint64_t>(std::max<std::int64_t>(begin, 0)),
                      static_cast<std::uint64_t>(end));
  sound_end_ = std::max(sound_end_, static_cast<std::uint64_t>(end));
}

void DeviceFeed::fill(std::int16_t* out, std::size_t n) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    rested_last_ = false;
    if (suspended_) {
      // The device is closing: nothing of the player goes into it.
      std::fill(out, out + n, std::int16_t{0});
      return;
    }
    if (rest_next_ && !stopping_ && wakes_ == wakes_seen_) {
      ++stats_.rests;
      resting_.store(true);
      cv_.notify_all();
      cv_.wait(lock, [this] { return stopping_ || suspended_ || wakes_ != wakes_seen_; });
      if (suspended_) {
        std::fill(out, out + n, std::int16_t{0});
        return;
      }
      resting_.store(false);
      rested_last_ = true;
      if (!stopping_) {
        stats_.last_wake_ns = clock_() - wake_time_ns_;
        stats_.worst_wake_ns = std::max(stats_.worst_wake_ns, stats_.last_wake_ns);
      }
    }
    if (resumed_) {
      // Open again after it closed while resting: as after a rest.
      resumed_ = false;
      resting_.store(false);
      rested_last_ = true;
      stats_.last_wake_ns = clock_() - wake_time_ns_;
      stats_.worst_wake_ns = std::max(stats_.worst_wake_ns, stats_.last_wake_ns);
    }
    rest_next_ = false;
    wakes_seen_ = wakes_;
    if (stopping_) {
      std::fill(out, out + n, std::int16_t{0});
      return;
    }
  }
  if (rested_last_) {
    // The device played silence on its own meanwhile: tie afresh.
    have_offset_ = false;
    quiet_samples_ = 0;
    last_sounded_ = false;
  }
  sound::Source* const source = source_.load();
  if (source == nullptr) {
    // Not attached yet: nothing can sound.
    std::fill(out, out + n, std::int16_t{0});
    return;
  }
  const std::int64_t now = source->sound_time(clock_());
  const std::int64_t late = tie_to_clock(now, n);
  // Never past the present: a tone queued now must still find the player
  // where the clock says.
  const sound::Source::State player =
      source->play_until(std::min(units_needed(n), sound::unit_of_ns(now) + 1));
  taken_.clear();
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    if (restart_) {
      restart_ = false;
      have_grid_ = false;
      in_sound_ = false;
    }
    taken_.swap(pending_);
    for (const sound::ToneSegment& s : taken_) place(s);
    // A hold ends the sound: what follows it is placed afresh.
    if (player.held) in_sound_ = false;
  }
  const bool player_quiet = player.idle || player.held;
  renderer_.render(out, n);
  const bool silent = std::all_of(out, out + n, [](std::int16_t v) { return v == 0; });
  quiet_samples_ = player_quiet && silent && !renderer_.sound_pending() ? quiet_samples_ + n : 0;
  rendered_.store(renderer_.sample_pos());
  const bool sounded = !silent || last_sounded_;
  last_sounded_ = !silent;
  std::lock_guard<std::mutex> lock(mutex_);
  if (late > ns_of_samples(buffer_, rate_)) {
    ++stats_.late_fills;
    if (sounded) ++stats_.late_fills_in_sound;
    stats_.worst_late_ns = std::max(stats_.worst_late_ns, late);
  }
  if (may_rest_ && ns_of_samples(quiet_samples_, rate_) >= kRestAfterNs) rest_next_ = true;
  cv_.notify_all();
}

}  // namespace platform
