#include "platform/audio/device_feed.hpp"

#include <time.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "console/timer.hpp"
#include "platform/system_clock.hpp"

namespace platform {

namespace {

using timer::kNsPerSecond;
using timer::Wide;

// The latency beyond one buffer: the renderer's look-ahead for its ramps
// (1 ms), and 2 ms that the device thread keeps behind the present, so a
// tone stamped with the tick boundary of a delay that the game thread left
// a little late still finds its place; a wake later than the 2 ms only
// starts that tone as soon as it can, a late start (docs/performance.md,
// "Lower latency: buffer and margin").
constexpr std::int64_t kLatencyMarginNs = 3'000'000;
// A sound after silence keeps the unit grid when it lies this close to
// where the clock puts it.
constexpr std::int64_t kGridToleranceNs = 500'000;
// The earliest-callback estimate creeps later by this much per second of
// samples, so a device clock a little slower than ours is followed.
constexpr std::int64_t kCreepPpm = 20;
// A sound this late after a stall keeps its time: only the rest of it sounds.
constexpr std::int64_t kStaleNs = 50'000'000;
// Silence with nothing planned before the feed rests.
constexpr std::int64_t kRestAfterNs = 300'000'000;
// wait_until_heard() gives up on a device that renders nothing for this long,
// and looks this often.
constexpr std::int64_t kStallNs = 500'000'000;
constexpr auto kHeardLook = std::chrono::milliseconds(20);

std::int64_t ns_of_samples(std::uint64_t samples, std::int64_t rate) {
  return static_cast<std::int64_t>(static_cast<Wide>(samples) * kNsPerSecond / rate);
}

// Sleeps until `events` is no longer `seen`, and wakes every such sleeper.
// On Windows through the system's own wait on an address: the atomic wait of
// the C++ library there compares outside its lock and may sleep through a
// wake that comes meanwhile (a tone that would not open the device).
#ifdef _WIN32
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);
void await_change(std::atomic<std::uint32_t>& events, std::uint32_t seen) {
  while (events.load(std::memory_order_acquire) == seen) {
    WaitOnAddress(&events, &seen, sizeof seen, INFINITE);
  }
}
void wake_waiters(std::atomic<std::uint32_t>& events) {
  WakeByAddressAll(&events);
}
#else
void await_change(std::atomic<std::uint32_t>& events, std::uint32_t seen) {
  events.wait(seen, std::memory_order_acquire);
}
void wake_waiters(std::atomic<std::uint32_t>& events) {
  events.notify_all();
}
#endif

void raise_to(std::atomic<std::int64_t>& worst, std::int64_t v) {
  std::int64_t w = worst.load(std::memory_order_relaxed);
  while (v > w && !worst.compare_exchange_weak(w, v, std::memory_order_relaxed)) {
  }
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

void DeviceFeed::notify() {
  events_.fetch_add(1, std::memory_order_acq_rel);
  wake_waiters(events_);
}

// ---- The game's side ---------------------------------------------------------

void DeviceFeed::hand_over(const Message& m) {
  // A ring that ran full keeps what it has; the console plans afresh once
  // the device has taken it (plan_lost), and the fresh plan voids it all.
  if (lost_.load(std::memory_order_relaxed) || !ring_.push(m)) {
    lost_.store(true, std::memory_order_release);
  }
}

void DeviceFeed::attached(sound::Source& source, std::uint64_t first_unit) {
  source_.store(&source);
  lost_.store(false, std::memory_order_release);
  planned_sound_end_.store(0, std::memory_order_release);  // no sound planned
  hand_over(Message{{first_unit, 0, 0}, true, true, 0});
}

void DeviceFeed::planned(const sound::ToneSegment& s) {
  hand_over(Message{s, false, false, 0});
  if (s.divisor != 0) planned_sound_end_.store(s.start_unit + s.units, std::memory_order_release);
}

void DeviceFeed::plan_from(std::uint64_t unit, std::int64_t held_ns) {
  if (lost_.load(std::memory_order_relaxed) && ring_.room() > 0) {
    // The device has taken room again: this plan replaces all that was lost.
    lost_.store(false, std::memory_order_release);
  }
  hand_over(Message{{unit, 0, 0}, true, false, held_ns});
  planned_sound_end_.store(std::min(planned_sound_end_.load(std::memory_order_relaxed), unit),
                           std::memory_order_release);
}

void DeviceFeed::wake() {
  wake_time_ns_.store(clock_(), std::memory_order_release);
  wakes_.fetch_add(1, std::memory_order_acq_rel);
  notify();
}

void DeviceFeed::stop() {
  stopping_.store(true, std::memory_order_release);
  notify();
}

DeviceFeed::Stats DeviceFeed::stats() const {
  Stats s;
  s.samples = rendered_.load();
  s.rests = rests_.load();
  s.late_starts = late_starts_.load();
  s.last_wake_ns = last_wake_ns_.load();
  s.worst_wake_ns = worst_wake_ns_.load();
  s.late_fills = late_fills_.load();
  s.late_fills_in_sound = late_fills_in_sound_.load();
  s.worst_late_ns = worst_late_ns_.load();
  return s;
}

void DeviceFeed::wait_until_heard() {
  std::uint64_t last = rendered_.load();
  std::int64_t last_move = clock_();
  for (;;) {
    if (stopping_.load()) return;
    const std::uint64_t rendered = rendered_.load();
    // Everything with sound was taken, and two buffers have gone since the
    // last of it: it has left the callback and the device has taken it.
    const bool taken = taken_sound_.load() >= planned_sound_end_.load();
    if (taken && (resting_.load() || rendered >= sound_end_.load() + 2 * buffer_)) return;
    const std::int64_t now = clock_();
    if (rendered != last) {
      last = rendered;
      last_move = now;
    } else if (now - last_move >= kStallNs) {
      return;
    }
    std::this_thread::sleep_for(kHeardLook);
  }
}

// ---- The rester's side ---------------------------------------------------------

bool DeviceFeed::wait_to_suspend() {
  for (;;) {
    const std::uint32_t seen = events_.load(std::memory_order_acquire);
    if (stopping_.load()) return false;
    // Resting, and no tone has come since the feed began to rest.
    if (resting_.load() && wakes_.load() == wakes_at_rest_.load()) {
      suspended_.store(true, std::memory_order_release);
      wakes_reported_ = wakes_at_rest_.load();
      return true;
    }
    await_change(events_, seen);
  }
}

bool DeviceFeed::wait_for_wake() {
  for (;;) {
    const std::uint32_t seen = events_.load(std::memory_order_acquire);
    if (stopping_.load()) return false;
    const std::uint64_t w = wakes_.load();
    if (w != wakes_reported_) {
      wakes_reported_ = w;
      return true;
    }
    await_change(events_, seen);
  }
}

void DeviceFeed::drain() {
  while (ring_.pop()) {
  }
  plan_.clear();
}

void DeviceFeed::forget_played() {
  drain();
  lost_.store(true, std::memory_order_release);
}

void DeviceFeed::resume() {
  // What was handed over meanwhile stays: a plan made afresh from the
  // player's place now would lose the units the game's thread played while
  // the device opened, the head of the very tone that opened it.
  resumed_.store(true, std::memory_order_release);
  suspended_.store(false, std::memory_order_release);
}

// ---- The device's side ---------------------------------------------------------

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
  sound_end_.store(
      std::max(sound_end_.load(std::memory_order_relaxed), static_cast<std::uint64_t>(end)),
      std::memory_order_release);
}

void DeviceFeed::take_messages() {
  while (!plan_.full()) {
    const std::optional<Message> m = ring_.pop();
    if (!m) return;
    if (m->restart) {
      // Nothing planned from here on plays; what follows is placed afresh.
      const std::uint64_t from = m->segment.start_unit;
      FixedRing<sound::ToneSegment, kRing> kept;
      while (!plan_.empty()) {
        sound::ToneSegment s = plan_.pop();
        if (s.start_unit >= from) continue;
        if (s.start_unit + s.units > from) s.units = from - s.start_unit;
        kept.push(s);
      }
      plan_ = kept;
      held_ns_ = m->held_ns;
      in_sound_ = false;
      if (m->fresh) {
        have_grid_ = false;
        taken_until_ = from;
      }
      continue;
    }
    plan_.push(m->segment);
  }
}

void DeviceFeed::note_wake_taken() {
  if (!wake_pending_) return;
  wake_pending_ = false;
  const std::int64_t t = clock_() - wake_time_ns_.load(std::memory_order_acquire);
  last_wake_ns_.store(t, std::memory_order_relaxed);
  raise_to(worst_wake_ns_, t);
}

void DeviceFeed::take_plan(std::uint64_t until_unit) {
  while (!plan_.empty()) {
    sound::ToneSegment& s = plan_.front();
    if (s.start_unit >= until_unit) return;
    // A stretch that does not follow the one before it follows silence.
    if (s.start_unit != taken_until_) in_sound_ = false;
    const std::uint64_t end = s.start_unit + s.units;
    if (end <= until_unit) {
      place(s);
      taken_until_ = end;
      if (s.divisor != 0) taken_sound_.store(end, std::memory_order_release);
      plan_.pop();
      continue;
    }
    const sound::ToneSegment head{s.start_unit, s.divisor, until_unit - s.start_unit};
    place(head);
    taken_until_ = until_unit;
    if (s.divisor != 0) taken_sound_.store(until_unit, std::memory_order_release);
    s.start_unit = until_unit;
    s.units = end - until_unit;
    return;
  }
}

void DeviceFeed::fill(std::int16_t* out, std::size_t n) {
  fill_at(out, n, clock_());
}

void DeviceFeed::fill_at(std::int16_t* out, std::size_t n, std::int64_t due_ns) {
  rested_last_ = false;
  if (stopping_.load(std::memory_order_acquire) || suspended_.load(std::memory_order_acquire)) {
    // Closing: nothing of the plan goes into the device.
    std::fill(out, out + n, std::int16_t{0});
    return;
  }
  if (resumed_.exchange(false, std::memory_order_acq_rel)) {
    // Open again after it closed: the device played nothing meanwhile, so
    // the samples are tied to the clock afresh, and the next sound is placed
    // by it.
    rested_last_ = true;
    have_offset_ = false;
    have_grid_ = false;
    in_sound_ = false;
    quiet_samples_ = 0;
    last_sounded_ = false;
    wake_pending_ = true;
  }
  if (source_.load() == nullptr) {
    // Not attached yet: nothing can sound.
    std::fill(out, out + n, std::int16_t{0});
    return;
  }
  const bool was_resting = resting_.load(std::memory_order_relaxed);
  const std::uint64_t wakes_before = wakes_.load(std::memory_order_acquire);
  // The first buffer after a wake: how long the device took to ask.
  if (wakes_before != wakes_at_rest_.load(std::memory_order_relaxed)) note_wake_taken();
  take_messages();
  const std::int64_t now = due_ns - held_ns_;
  const std::int64_t late = tie_to_clock(now, n);
  // Never past the present: a hold voids the plan from the present on.
  take_plan(std::min(units_needed(n), sound::unit_of_ns(now) + 1));
  renderer_.render(out, n);
  const bool silent = std::all_of(out, out + n, [](std::int16_t v) { return v == 0; });
  quiet_samples_ = plan_.empty() && silent && !renderer_.sound_pending() ? quiet_samples_ + n : 0;
  rendered_.store(renderer_.sample_pos(), std::memory_order_release);
  const bool sounded = !silent || last_sounded_;
  last_sounded_ = !silent;
  if (late > ns_of_samples(buffer_, rate_)) {
    late_fills_.fetch_add(1, std::memory_order_relaxed);
    if (sounded) late_fills_in_sound_.fetch_add(1, std::memory_order_relaxed);
    raise_to(worst_late_ns_, late);
  }
  const bool rest = may_rest_ && ns_of_samples(quiet_samples_, rate_) >= kRestAfterNs;
  if (rest && !was_resting) {
    rests_.fetch_add(1, std::memory_order_relaxed);
    wakes_at_rest_.store(wakes_before, std::memory_order_release);
    resting_.store(true, std::memory_order_release);
    wake_pending_ = true;
    notify();
  } else if (!rest && was_resting) {
    resting_.store(false, std::memory_order_release);
    notify();
  }
}

}  // namespace platform
