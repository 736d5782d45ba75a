// The console's port: the one interface the console is written against and
// every platform backend implements. A backend only shows, hears and counts;
// all behaviour lives in console/. The port itself is pure: how a process
// reports a fault and ends (standard error, an exit status) belongs to the
// backends (platform/posix_process.hpp for the native ones).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/keys.hpp"

namespace platform {

// Thrown by platforms that do not end the process on a console fault
// (the headless platform), so a test can catch it.
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Thrown by those platforms when Ctrl+C ends a held game (interrupt).
struct Interrupted : Fault {
  using Fault::Fault;
};

// The line a fault shows on standard error: "Error: <message>".
inline std::string error_line(const std::string& message) {
  return (message.rfind("Error", 0) == 0 ? message : "Error: " + message) + "\n";
}

// The deadline of a wait that nothing but the awaited event ends: a wait
// for a key with nothing due meanwhile.
inline constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();

// Where a backend types its keys: the console's one keyboard buffer, the
// PC's 15 keys (console/key_queue.cpp). A key typed while 15 wait is lost;
// while the display is not available every key is dropped, and Ctrl+C ends
// the program there (Platform::interrupt), whatever the buffer holds.
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void type(Text key) = 0;
  // How many keys wait.
  virtual std::size_t waiting() const = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Display: show this buffer and cursor now. Only what changed since the
  // last call needs to reach the screen.
  virtual void present(const ScreenBuffer& screen, const CursorState& cursor) = 0;

  // The keys the screen shown takes and their names (console_offer_keys), a
  // new list whenever it changes, after the present of the screen they
  // belong to. A backend with buttons or a screen reader to serve offers
  // them; the others have nothing to do.
  virtual void offer_keys(const std::vector<OfferedKey>& keys) { (void)keys; }

  // What the game says of a change on the screen shown (console_announce),
  // after the present of that screen. A backend with a screen reader to
  // serve says it; the others have nothing to do.
  virtual void announce(const Text& sentence) { (void)sentence; }

  // Keyboard: reads what the keyboard has sent so far and types every key it
  // decodes through type_key (never waits). A backend also types the keys it
  // decodes meanwhile (while it sleeps or waits), at once: it keeps no keys
  // of its own, so the console's one buffer keeps and loses exactly the keys
  // the PC's 15-key buffer would.
  virtual void take_keys() = 0;

  // The console's keyboard buffer, connected at console_attach; the backend
  // types into it (and nothing when none is connected).
  void connect_keys(KeySink* sink) { key_sink_ = sink; }

  // Clock: monotonic nanoseconds (CLOCK_MONOTONIC: a sound device's thread
  // places the tones on the same clock, platform::DeviceFeed).
  virtual std::int64_t now_ns() = 0;
  // Sleep until the monotonic time `t_ns` (absolute). Never returns earlier,
  // unless the display is not available or stops being available meanwhile
  // (then at once).
  // May collect keys and service the display (a resize) meanwhile.
  virtual void sleep_until(std::int64_t t_ns) = 0;
  // Sleep until a key may have arrived, the display's availability may have
  // changed, or `t_ns`, whichever comes first. With kNoDeadline the wait
  // has no timeout of its own: only a key, a change of the display or
  // something the backend itself must do then (a blink to draw, an Esc whose
  // escape delay runs out) wakes it, so a game waiting for a key costs no
  // wake-ups.
  virtual void wait_input(std::int64_t t_ns) = 0;
  // Nanoseconds since local midnight.
  virtual std::int64_t time_of_day_ns() = 0;

  // Whether the player can see the game now. A terminal window too small
  // for 80 x 25 shows a notice instead: the display is not available. While
  // it is not, the console holds the game: its clock stands still, the sound
  // holds, typed keys are dropped, and Ctrl+C ends the program (interrupt).
  virtual bool display_available() { return true; }
  // Ctrl+C while the game is held: give the display and keyboard back and
  // end the program at once, with the status an interrupt gives (128 + 2).
  [[noreturn]] virtual void interrupt() = 0;

  // The end of the program: give the display and keyboard back as found.
  virtual void shutdown() = 0;
  // A console fault, in two steps. report_fault gives the display and
  // keyboard back as shutdown does and shows "Error: <message>" (error_line)
  // to the player, once; the console then lets the queued tones play out and
  // calls fatal, which ends the program with status 1 (or throws Fault where
  // the process must go on). fatal alone (a fault outside the console) does
  // both steps.
  virtual void report_fault(const std::string& message) = 0;
  [[noreturn]] virtual void fatal(const std::string& message) = 0;

 protected:
  // One key decoded, as its key text, into the console's buffer, in the
  // order typed.
  void type_key(Text key) {
    ++keys_typed_;
    if (key_sink_ != nullptr) key_sink_->type(std::move(key));
  }
  // How many keys the backend has typed so far: a wait for input ends when
  // this changes.
  std::uint64_t keys_typed() const { return keys_typed_; }
  // How many keys wait in the console's buffer (0 when none is connected).
  std::size_t keys_waiting() const { return key_sink_ == nullptr ? 0 : key_sink_->waiting(); }

 private:
  KeySink* key_sink_ = nullptr;
  std::uint64_t keys_typed_ = 0;
};

}  // namespace platform
