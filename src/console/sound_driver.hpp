// Where the tone player's sound goes. The console plays the tone queue on the
// platform clock (see tones.hpp) and hands every stretch it plays to one
// driver: a sound device renders the stretches a fixed latency later
// (platform::SdlAudio, through platform::DeviceFeed), the web page feeds them
// to its audio worklet, and no_device() drops them (the headless platform, a
// terminal without sound, --no-sound). The console never asks which one it
// has: the timing of every tone is the same with all three.
//
// A driver reaches the player only through the Source it is attached with;
// it never sees the queue itself. A device gets the plan of what the player
// will play ahead of time (planned, plan_from) from the game's thread, which
// alone advances the player; the web page's feed, which runs on the game's
// thread, takes the stretches as they are played (played).
#pragma once

#include <cstdint>

#include "console/tone_units.hpp"

namespace sound {

// The tone player as a driver may use it, handed over at attach.
class Source {
 public:
  struct State {
    bool idle = true;   // nothing sounding, nothing waiting
    bool held = false;  // held where it stands (a held game): plays nothing
  };

  // The sound clock of a platform time: the platform clock less the time
  // the sound was held. Any thread.
  virtual std::int64_t sound_time(std::int64_t platform_ns) const = 0;

  // Plays every unit before `unit` not played yet (nothing while held); the
  // stretches reach the driver's played() before this returns. Never ask
  // past the unit after the present (unit_of_ns(sound_time(now)) + 1): a tone
  // queued now must still find the player where the clock says. Any thread.
  virtual State play_until(std::uint64_t unit) = 0;

  // Plays up to the present as the console does whenever it looks at the
  // queue, no further than the stamp a tone queued now would get. The game's
  // thread only (a driver that runs on it: the web page's).
  virtual State catch_up() = 0;

  // The player's state now. Any thread.
  virtual State state() = 0;

 protected:
  ~Source() = default;
};

class Driver {
 public:
  virtual ~Driver() = default;

  // The console was attached: the player is idle and plays from `first_unit`
  // on, through `source`, which stays valid until the next attach. Called
  // before any stretch.
  virtual void attached(Source& source, std::uint64_t first_unit) {
    (void)source;
    (void)first_unit;
  }

  // The next stretch the player played: one pitch (or silence, divisor 0)
  // from s.start_unit for s.units tone units. Stretches come in order and
  // back to back. Called with the player's lock held, from whichever thread
  // advanced the player: keep it short, never wait in it, never call the
  // source from it.
  virtual void played(const ToneSegment& s) = 0;

  // What the player will play, handed over as soon as it is known (a tone
  // queued, the player resumed): `s` plays from s.start_unit on, in order
  // after what was planned before it, unless a plan_from comes first. For a
  // driver that renders ahead of the game's thread: a device renders a
  // fixed latency behind the clock, from the plan alone, and never touches
  // the player. Called on the game's thread with the player's lock held:
  // keep it short, never wait in it.
  virtual void planned(const ToneSegment& s) { (void)s; }
  // Whatever was planned from `unit` on is void (the player holds there, or
  // was attached or resumed there and a new plan follows); from now on the
  // sound clock is the platform clock less `held_ns`. Called as planned.
  virtual void plan_from(std::uint64_t unit, std::int64_t held_ns) {
    (void)unit;
    (void)held_ns;
  }
  // True when part of the plan could not be handed over (the device took
  // nothing for long): the console plans again at its next look.
  virtual bool plan_lost() const { return false; }

  // The player has something to play again (a tone reached it, or it
  // resumed after a hold). Called without the lock. A device that closed
  // while nothing sounded opens again here.
  virtual void wake() {}

  // At the end of the program and before a fault ends it, once the player
  // is idle: waits until everything handed over has been heard, i.e. has
  // left the device. A device that makes no progress for a while is given up
  // on (each call waits for it afresh).
  virtual void wait_until_heard() {}
};

// The driver without a device: the player keeps its time, nothing sounds.
Driver& no_device();

}  // namespace sound
