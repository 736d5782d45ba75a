// A sound device's side of the tone player, without the device itself: the
// console hands over the plan of what the player will play (sound::Driver),
// the device's callback calls fill() for every buffer. No SDL here, so tests
// drive it from a thread of their own.
//
// Threads. The game's thread alone advances the player. Whenever it learns
// what the player will play (a tone queued, a hold, a resume) it hands the
// stretches over through one single-producer, single-consumer ring; fill()
// takes what is ready and renders it. fill never waits, never takes a lock
// the game's thread holds, and never touches the player: a callback that is
// late only renders late. A ring that was full (a device that took nothing
// for long) is planned afresh by the console at its next look.
//
// Time placement. The device's samples are tied to the sound clock by its
// callbacks: buffer k starts at sample p_k and is asked for at time t_k, and
// the feed keeps the earliest t_k - p_k / rate it has seen (a device never
// asks early; it may ask late). A stretch of sound that follows silence and
// starts at tone unit u is placed at the sample where the time of unit u plus
// one fixed latency falls: a little more than one buffer, enough for the
// buffer that holds it to be asked for after the tone was queued. Every
// stretch after it, up to the next silence, follows on the unit grid from
// there (unit u + k starts floor(k * 2048 * rate / 1193182) samples on), so
// back-to-back tones are exact to the sample; the next sound after a silence
// keeps that grid too, as long as it lies within half a millisecond of where
// the clock says, so tones queued at even times sound at even times. fill
// takes the plan only as far as its buffer needs, and never past the present
// of the sound clock that the plan itself carries (plan_from), so a hold
// that voids the plan from the present on finds nothing of it rendered.
//
// Rest. After a short silence with nothing planned the feed rests: fill
// renders silence all the same, and a device whose stream keeps a sound
// server busy while it plays silence closes meanwhile (wait_to_suspend,
// wait_for_wake, resume, from a thread of its own).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "console/ring.hpp"
#include "console/sound_driver.hpp"
#include "platform/audio/spsc_ring.hpp"
#include "platform/audio/tone_render.hpp"

namespace platform {

class DeviceFeed final : public sound::Driver {
 public:
  // Monotonic nanoseconds, callable from any thread.
  using Clock = std::int64_t (*)();
  // CLOCK_MONOTONIC: the terminal's clock.
  static std::int64_t monotonic_ns();

  // A device of `rate` samples per second asking for `buffer_samples` at a
  // time. `clock` must be the platform clock the console runs on. Without
  // `may_rest` the feed never rests (a caller that fills from the game's
  // own thread, on virtual time).
  DeviceFeed(std::int64_t rate, std::size_t buffer_samples, Clock clock = &monotonic_ns,
             bool may_rest = true);

  // From a tone's time on the sound clock to its first sample's due time.
  std::int64_t latency_ns() const { return latency_ns_; }
  std::int64_t rate() const { return rate_; }

  // sound::Driver, from the game thread (planned and plan_from with the
  // player's lock held).
  void attached(sound::Source& source, std::uint64_t first_unit) override;
  void played(const sound::ToneSegment&) override {}
  void planned(const sound::ToneSegment& s) override;
  void plan_from(std::uint64_t unit, std::int64_t held_ns) override;
  bool plan_lost() const override { return lost_.load(std::memory_order_acquire); }
  void wake() override;
  void wait_until_heard() override;

  // The device thread: renders the next n samples (silence until the
  // console is attached). Never waits.
  void fill(std::int16_t* out, std::size_t n);
  // The same for a device that keeps its own time, a recording to a file:
  // `due_ns` (on the feed's clock) is when the buffer's first sample is due,
  // however late the device's thread came to ask for it. Such a device never
  // stalls; a late thread only writes late.
  void fill_at(std::int16_t* out, std::size_t n, std::int64_t due_ns);
  // Whether the device opened again (resume) just before the last fill: a
  // device that keeps its own pace starts it afresh.
  bool rested_before_last_fill() const { return rested_last_; }
  // The device is closing for good: every fill from now on is silent, and
  // the waits below return false.
  void stop();

  // A device that stops altogether while the feed rests (closes its stream,
  // so that a sound server stops asking for samples) does it from a thread
  // of its own. wait_to_suspend blocks until the feed rests with no tone
  // come meanwhile, then suspends it and returns true (false once stop was
  // called): every fill until resume is silent and takes nothing. The
  // device may close now.
  bool wait_to_suspend();
  // Blocks until a tone wakes the feed (true) or stop (false): the device
  // opens again. Each wake is reported once: a device that would not open
  // waits here for the next tone.
  bool wait_for_wake();
  // While the device is shut: drops what was handed over meanwhile (a
  // device that would not open never plays it), and the console plans
  // afresh at its next look, as after a ring that ran full. The device's own
  // thread is not running, so the caller takes its place on the ring's far
  // side.
  void forget_played();
  // The device is about to run again: the next fill ties the samples to the
  // clock afresh and places what was handed over while the device was shut
  // by the clock, as after a stall. The tone that woke it keeps its first
  // units, though the game's thread may have played past them while the
  // device opened. Called before the device's thread runs again.
  void resume();

  struct Stats {
    std::uint64_t samples = 0;      // rendered
    int rests = 0;                  // times the feed rested
    int late_starts = 0;            // sounds placed later than the latency says
    std::int64_t last_wake_ns = 0;  // from wake() after a rest to the next buffer asked for
    std::int64_t worst_wake_ns = 0;
    // Buffers asked for more than one buffer's time later than the buffer
    // before them was, counted against its samples: a device whose own
    // queue holds about one buffer, as a sound server's stream does, ran
    // dry before each. Not counted for the first buffer after a start or a
    // reopening; "in sound" when this buffer or the one before it was not
    // silent, where a listener hears it.
    int late_fills = 0;
    int late_fills_in_sound = 0;
    std::int64_t worst_late_ns = 0;  // the latest of them past its due time
  };
  Stats stats() const;

 private:
  // What the game's thread hands the device's: a planned stretch, or (with
  // restart) the void of everything planned from `segment.start_unit` on
  // and the sound clock's held time from now.
  struct Message {
    sound::ToneSegment segment;
    bool restart = false;
    bool fresh = false;  // restart after an attach: the grid too
    std::int64_t held_ns = 0;
  };
  static constexpr std::size_t kRing = 512;
  void hand_over(const Message& m);
  void take_messages();
  void drain();
  std::int64_t sample_at(std::int64_t sound_ns) const;
  std::uint64_t units_needed(std::size_t n) const;
  void place(const sound::ToneSegment& s);
  void take_plan(std::uint64_t until_unit);
  // How much later than the buffer before it this one was asked for,
  // counted against its samples (0: on time, or the first after a start).
  std::int64_t tie_to_clock(std::int64_t sound_now, std::size_t n);
  void note_wake_taken();
  void notify();

  const std::int64_t rate_;
  const std::size_t buffer_;
  const Clock clock_;
  const std::int64_t latency_ns_;
  const bool may_rest_;

  // Game thread (under the player's lock) to device thread.
  SpscRing<Message, kRing> ring_;
  std::atomic<bool> lost_{false};
  // Game thread: the last planned unit with sound, one past.
  std::atomic<std::uint64_t> planned_sound_end_{0};

  // Device thread only (or the rester while the device is shut).
  ToneRenderer renderer_;
  FixedRing<sound::ToneSegment, kRing> plan_;
  std::int64_t held_ns_ = 0;  // the sound clock's held time, as planned
  std::uint64_t taken_until_ = 0;
  bool have_offset_ = false;
  std::int64_t offset_ns_ = 0;      // sound time at which sample 0 would be asked for
  std::int64_t last_asked_ns_ = 0;  // the same, by the last buffer alone
  bool have_grid_ = false;
  std::int64_t grid_base_ = 0;  // sample of unit u: grid_base_ + unit_start_sample(u)
  bool in_sound_ = false;
  std::uint64_t quiet_samples_ = 0;
  bool rested_last_ = false;
  bool last_sounded_ = false;  // the last buffer rendered was not silent
  bool wake_pending_ = false;  // resting (or reopened): the next wake is timed

  // Published by the device thread.
  std::atomic<std::uint64_t> rendered_{0};     // samples rendered so far
  std::atomic<std::uint64_t> sound_end_{0};    // one past the last sample of sound placed
  std::atomic<std::uint64_t> taken_sound_{0};  // one past the last unit of sound taken
  std::atomic<bool> resting_{false};
  std::atomic<std::uint64_t> wakes_at_rest_{0};  // wakes_ when the feed began to rest
  std::atomic<int> rests_{0};
  std::atomic<int> late_starts_{0};
  std::atomic<int> late_fills_{0};
  std::atomic<int> late_fills_in_sound_{0};
  std::atomic<std::int64_t> worst_late_ns_{0};
  std::atomic<std::int64_t> last_wake_ns_{0};
  std::atomic<std::int64_t> worst_wake_ns_{0};

  // The source the console attached (null before: nothing sounds).
  std::atomic<sound::Source*> source_{nullptr};
  std::atomic<std::uint64_t> wakes_{0};
  std::atomic<std::int64_t> wake_time_ns_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> suspended_{false};
  std::atomic<bool> resumed_{false};
  // Bumped by every change the rester and the game's waits look for; fill
  // only bumps it and wakes them (never a lock).
  std::atomic<std::uint32_t> events_{0};
  std::uint64_t wakes_reported_ = 0;  // the rester's: the last wake reported
};

}  // namespace platform
