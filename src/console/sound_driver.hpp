// Where the tone player's sound goes. The console plays the tone queue on the
// platform clock (see tones.hpp) and hands every stretch it plays to one
// driver: a sound device renders the stretches a fixed latency later
// (platform::SdlAudio, through platform::DeviceFeed), the web page feeds them
// to its audio worklet, and no_device() drops them (the headless platform, a
// terminal without sound, --no-sound). The console never asks which one it
// has: the timing of every tone is the same with all three.
#pragma once

#include <cstdint>

namespace sound {
struct ToneSegment;
}

namespace sound {

class Driver {
 public:
  virtual ~Driver() = default;

  // The console was attached: the player is idle and plays from `first_unit`
  // on. Called before any stretch.
  virtual void attached(std::uint64_t first_unit) { (void)first_unit; }

  // The next stretch the player played: one pitch (or silence, divisor 0)
  // from s.start_unit for s.units tone units. Stretches come in order and
  // back to back. Called with the tone queue's lock held, from whichever
  // thread advanced the player: keep it short, never wait in it.
  virtual void played(const sound::ToneSegment& s) = 0;

  // The player has something to play again (a tone reached it, or it
  // resumed after a hold). Called without the lock. A device that stopped
  // its callbacks while nothing sounded starts them again here.
  virtual void wake() {}

  // At the end of the program and before a fault ends it, once the player
  // is idle: waits until everything handed over has left the device. A
  // device that makes no progress for a while is given up on (each call
  // waits for it afresh).
  virtual void wait_until_heard() {}
};

// The driver without a device: the player keeps its time, nothing sounds.
Driver& no_device();

}  // namespace sound
