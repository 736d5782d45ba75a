// The PC's keyboard buffer, the one every backend types into, and the rule
// by which a game that keeps polling it empty comes to wait for a key.
#include <utility>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/keys.hpp"
#include "console/port.hpp"

namespace {

// Empty polls in a row before an empty poll starts to wait for input; the
// race polls up to five times between two delays and must never wait there.
constexpr int kPollsBeforeIdleWait = 8;

class KeyQueue final : public platform::KeySink {
 public:
  void type(Text key) override {
    platform::Platform& p = console_detail::platform();
    // Behind the notice (the game held, unseen) keys are dropped, and Ctrl+C
    // is the one key that counts: it ends the game, whatever the buffer holds.
    if (!p.display_available()) {
      if (key == "\x03") p.interrupt();
      return;
    }
    keys.push(std::move(key));
  }
  std::size_t waiting() const override { return keys.size(); }

  KeyBuffer keys;  // the PC's keyboard buffer: 15 keys
  int empty_polls = 0;
};

KeyQueue& queue() {
  static KeyQueue state;
  return state;
}

// Everything the keyboard has sent reaches the buffer; a display that has
// gone holds the game until it is back.
void collect() {
  console_detail::platform().take_keys();
  console_detail::hold_while_hidden();
}

}  // namespace

namespace console_detail {

void key_queue_reset(platform::Platform& platform) {
  queue().keys.clear();
  queue().empty_polls = 0;
  platform.connect_keys(&queue());
}

void note_wait() {
  queue().empty_polls = 0;
}

}  // namespace console_detail

Text key_poll() {
  KeyQueue& q = queue();
  collect();
  if (q.keys.empty()) {
    // Everything drawn shows before the game waits for a key. A loop that
    // keeps polling an empty queue lets the platform sleep until a key comes,
    // so a waiting game costs no CPU and no wake-ups.
    console_present();
    collect();
  }
  if (q.keys.empty()) {
    if (q.empty_polls < kPollsBeforeIdleWait) {
      ++q.empty_polls;
    } else {
      // Nothing in the console falls due while the game polls: the tones
      // play on the sound clock by themselves (a device's thread feeds its
      // buffers, a silent driver only keeps the time, caught up below), so
      // the wait lasts until a key or a change of the display.
      console_detail::platform().wait_input(platform::kNoDeadline);
      collect();
      console_detail::sound_catch_up();
    }
    if (q.keys.empty()) return Text();
  }
  q.empty_polls = 0;
  return q.keys.pop();
}

bool key_waiting() {
  collect();
  if (queue().keys.empty()) {
    console_present();
    collect();
  }
  return !queue().keys.empty();
}
