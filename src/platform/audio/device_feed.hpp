// A sound device's side of the tone player, without the device itself: the
// device thread calls fill() for every buffer, the console hands over the
// stretches it plays (sound::Driver). No SDL here, so tests drive it from a
// thread of their own.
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
// the clock says, so tones queued at even times sound at even times.
//
// Rest. After a short silence with nothing to play, fill() waits inside the
// device's callback until a tone comes (wake): the device thread sleeps, and
// the device plays silence on its own. The first buffer after a rest ties the
// samples to the clock afresh, so a tone is placed as always as long as the
// device thread wakes within the latency; stats() holds how long it took. A
// device whose stream keeps a sound server busy while it plays silence
// closes it meanwhile (wait_to_suspend, wait_for_wake, resume).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "console/sound_driver.hpp"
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
  // `may_rest` fill never waits (a caller that fills from the game's own
  // thread, on virtual time).
  DeviceFeed(std::int64_t rate, std::size_t buffer_samples, Clock clock = &monotonic_ns,
             bool may_rest = true);

  // From a tone's time on the sound clock to its first sample's due time.
  std::int64_t latency_ns() const { return latency_ns_; }
  std::int64_t rate() const { return rate_; }

  // sound::Driver, from the game thread (played: from either thread, under
  // the player's lock).
  void attached(sound::Source& source, std::uint64_t first_unit) override;
  void played(const sound::ToneSegment& s) override;
  void wake() override;
  void wait_until_heard() override;

  // The device thread: renders the next n samples (silence until the
  // console is attached). After a silence it may wait for the next tone (or
  // for stop) before it returns.
  void fill(std::int16_t* out, std::size_t n);
  // Whether the last fill waited: a device that keeps its own pace starts
  // it afresh.
  bool rested_before_last_fill() const { return rested_last_; }
  // Ends any wait in fill, for good: the device is closing.
  void stop();

  // A device that stops altogether while the feed rests (closes its stream,
  // so that a sound server stops asking for samples) does it from a thread
  // of its own. wait_to_suspend blocks until the device thread rests with no
  // tone come meanwhile, then suspends the feed and returns true (false once
  // stop was called): the resting fill returns silence, and so does every
  // fill until resume, which touches nothing. The device may close now.
  bool wait_to_suspend();
  // Blocks until a tone wakes the feed (true) or stop (false): the device
  // opens again. Each wake is reported once: a device that would not open
  // waits here for the next tone.
  bool wait_for_wake();
  // Drops what the player handed over while the device was shut: a device
  // that would not open never plays it, and the feed keeps no more of it
  // than the time between two tries.
  void forget_played();
  // The device is open again: the next fill ties the samples to the clock
  // afresh, as after a rest.
  void resume();

  struct Stats {
    std::uint64_t samples = 0;      // rendered
    int rests = 0;                  // times the device thread waited for a tone
    int late_starts = 0;            // sounds placed later than the latency says
    std::int64_t last_wake_ns = 0;  // from wake() to the device thread running
    std::int64_t worst_wake_ns = 0;
    // Buffers asked for more than one buffer's time later than the buffer
    // before them was, counted against its samples: a device whose own
    // queue holds about one buffer, as a sound server's stream does, ran
    // dry before each. Not counted for the first buffer after a start or a
    // rest; "in sound" when this buffer or the one before it was not
    // silent, where a listener hears it.
    int late_fills = 0;
    int late_fills_in_sound = 0;
    std::int64_t worst_late_ns = 0;  // the latest of them past its due time
  };
  Stats stats() const;

 private:
  std::int64_t sample_at(std::int64_t sound_ns) const;
  std::uint64_t units_needed(std::size_t n) const;
  void place(const sound::ToneSegment& s);
  // How much later than the buffer before it this one was asked for,
  // counted against its samples (0: on time, or the first after a start).
  std::int64_t tie_to_clock(std::int64_t sound_now, std::size_t n);

  const std::int64_t rate_;
  const std::size_t buffer_;
  const Clock clock_;
  const std::int64_t latency_ns_;
  const bool may_rest_;

  // Device thread only.
  ToneRenderer renderer_;
  bool have_offset_ = false;
  std::int64_t offset_ns_ = 0;      // sound time at which sample 0 would be asked for
  std::int64_t last_asked_ns_ = 0;  // the same, by the last buffer alone
  bool have_grid_ = false;
  std::int64_t grid_base_ = 0;  // sample of unit u: grid_base_ + unit_start_sample(u)
  bool in_sound_ = false;
  std::uint64_t quiet_samples_ = 0;
  bool rest_next_ = false;
  bool rested_last_ = false;
  bool last_sounded_ = false;  // the last buffer rendered was not silent
  std::uint64_t wakes_seen_ = 0;
  std::vector<sound::ToneSegment> taken_;

  // The player the console attached; null before.
  std::atomic<sound::Source*> source_{nullptr};

  // Under pending_mutex_: what the player handed over (from either thread),
  // and where the placed sound ends. Taken inside the player's lock when the
  // player hands over a stretch, so never hold it while calling the source.
  std::mutex pending_mutex_;
  std::vector<sound::ToneSegment> pending_;
  bool restart_ = true;
  std::uint64_t sound_end_ = 0;  // one past the last sample of sound placed

  std::atomic<std::uint64_t> rendered_{0};  // samples rendered so far
  std::atomic<bool> resting_{false};
  std::atomic<int> late_starts_{0};

  // Under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::uint64_t wakes_ = 0;
  std::uint64_t wakes_reported_ = 0;  // the last wake wait_for_wake returned for
  std::int64_t wake_time_ns_ = 0;
  bool stopping_ = false;
  bool suspended_ = false;
  bool resumed_ = false;
  Stats stats_;
};

}  // namespace platform
