// The tone queue and its player. The player works in tone units of
// 2048 / 1193182 s: it sounds an entry for its sounding time, keeps silent for
// its silent time, then takes the next entry in the same unit, so entries
// queued back to back have no gap. It runs on the sound clock (the platform
// clock less the time the sound was held): unit u is the time
// [u, u + 1) * 2048 / 1193182 s. The game thread alone plays it, up to the
// present whenever it looks at the queue, never further; every stretch goes
// to the sound driver, and a device gets the plan of what the player will
// play ahead of time (upcoming, sound.cpp), so no device thread ever plays
// it. The queue and the player sit behind one lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "console/internal.hpp"
#include "console/ring.hpp"
#include "console/sound_driver.hpp"
#include "console/tone_units.hpp"

namespace sound {

// Entries that may wait besides the one sounding.
inline constexpr std::size_t kWaitingCapacity = 32;

using console_detail::PlayedEntry;
using console_detail::ToneEntry;

// The player and the entries waiting for it; not thread-safe on its own
// (ToneQueue holds the lock).
class TonePlayer {
 public:
  // Idle, nothing waiting, the next unit to play is `first_unit`; the
  // stretches it plays go to `out` (none when null).
  explicit TonePlayer(std::uint64_t first_unit = 0, sound::Driver* out = nullptr)
      : pos_(first_unit), out_(out) {}

  bool full() const { return waiting_.full(); }
  int waiting() const { return static_cast<int>(waiting_.size()); }
  // Appends an entry; the caller checks full() first.
  void push(const ToneEntry& e);

  // The next unit the player will play.
  std::uint64_t pos() const { return pos_; }
  // True while an entry is sounding or keeping its silent time, including
  // the gap-free moment between its last unit and the next unit.
  bool active() const { return active_; }
  bool idle() const { return !active_ && waiting_.empty(); }
  // Units of the current entry not yet played.
  std::uint64_t current_left() const { return active_ ? left_sound_ + left_silent_ : 0; }
  // Units still to play of the current entry and every waiting one.
  std::uint64_t total_left() const { return current_left() + waiting_units_; }

  // Plays `n` units, whole segments at a time: `sink(ToneSegment)` gets
  // each stretch of one pitch (or silence) in order, covering exactly n
  // units. Returns true when an entry was taken or the player went idle.
  template <class Sink>
  bool advance(std::uint64_t n, Sink&& sink);

  // Plays every unit before `unit` that is not played yet, handing the
  // stretches to the driver; nothing while held. Returns true when an entry
  // was taken or the player went idle.
  bool play_until(std::uint64_t unit);

  // Hands `sink(ToneSegment)` what the player will play from pos() on if
  // nothing is queued or held meanwhile: the rest of the current entry,
  // then every waiting one, in order, back to back. Changes nothing.
  template <class Sink>
  void upcoming(Sink&& sink) const;

  // Held, the player keeps its place and plays nothing; the sound clock
  // stands still meanwhile (ToneQueue::hold), so it resumes where it was.
  bool held() const { return held_; }
  void set_held(bool held) { held_ = held; }

  // Every entry taken, with the unit it started in.
  const std::vector<PlayedEntry>& timeline() const { return timeline_; }

 private:
  bool take();

  FixedRing<ToneEntry, kWaitingCapacity> waiting_;
  std::uint64_t waiting_units_ = 0;
  std::uint64_t pos_ = 0;
  bool active_ = false;
  ToneEntry current_;
  std::uint64_t left_sound_ = 0;
  std::uint64_t left_silent_ = 0;
  bool held_ = false;
  sound::Driver* out_ = nullptr;
  std::vector<PlayedEntry> timeline_;
};

template <class Sink>
bool TonePlayer::advance(std::uint64_t n, Sink&& sink) {
  bool changed = false;
  while (n > 0) {
    if (active_ && left_sound_ == 0 && left_silent_ == 0) {
      // The entry ended with the previous unit; this unit takes the next.
      active_ = false;
      changed = true;
    }
    if (!active_) {
      if (!take()) {
        sink(ToneSegment{pos_, 0, n});
        pos_ += n;
        return changed;
      }
      changed = true;
    }
    std::uint64_t& left = left_sound_ > 0 ? left_sound_ : left_silent_;
    const std::uint64_t k = n < left ? n : left;
    sink(ToneSegment{pos_, left_sound_ > 0 ? current_.divisor : std::uint16_t{0}, k});
    pos_ += k;
    n -= k;
    left -= k;
  }
  return changed;
}

template <class Sink>
void TonePlayer::upcoming(Sink&& sink) const {
  std::uint64_t at = pos_;
  const auto entry = [&at, &sink](std::uint16_t divisor, std::uint64_t sound,
                                  std::uint64_t silent) {
    if (sound > 0) sink(ToneSegment{at, divisor, sound});
    at += sound;
    if (silent > 0) sink(ToneSegment{at, 0, silent});
    at += silent;
  };
  if (active_) entry(current_.divisor, left_sound_, left_silent_);
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    const ToneEntry& e = waiting_.at(i);
    entry(e.divisor, e.sound_units, e.silent_units);
  }
}

// The queue as both threads see it: the player behind a mutex, and the
// sound clock.
class ToneQueue {
 public:
  // Runs f(TonePlayer&) under the lock and returns its result.
  template <class F>
  decltype(auto) locked(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(player_);
  }
  // A fresh idle player at `first_unit` that hands its stretches to `out`.
  void reset(std::uint64_t first_unit, sound::Driver* out);

  // The sound clock of a platform time: the time the sound was held is left
  // out. Any thread.
  std::int64_t sound_time(std::int64_t platform_ns) const {
    return platform_ns - held_ns_.load(std::memory_order_acquire);
  }
  // The time held so far, which the sound clock leaves out.
  std::int64_t held_ns() const { return held_ns_.load(std::memory_order_acquire); }
  // Holds the player where it stands, or lets it go on; `held_ns` is all
  // the time held so far, left out of the sound clock from now on. Caller
  // holds the lock (inside locked()).
  void hold(TonePlayer& p, bool held, std::int64_t held_ns);

 private:
  std::mutex mutex_;
  TonePlayer player_;
  std::atomic<std::int64_t> held_ns_{0};
};

// The program's one tone queue.
ToneQueue& queue();

// Whether the log and the timeline are kept (console_detail::set_tone_recording).
bool recording();

}  // namespace sound
