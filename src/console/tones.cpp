#include "console/tones.hpp"

#include <atomic>

namespace sound {

namespace {
// Off unless a test turns it on: a real game never reads the records, and
// they would grow for the whole session.
std::atomic<bool> recording_on{false};
}  // namespace

bool recording() {
  return recording_on.load(std::memory_order_relaxed);
}

}  // namespace sound

namespace console_detail {
void set_tone_recording(bool on) {
  sound::recording_on.store(on, std::memory_order_relaxed);
}
}  // namespace console_detail

namespace sound {

void TonePlayer::push(const ToneEntry& e) {
  if (waiting_.push(e)) waiting_units_ += std::uint64_t{e.sound_units} + e.silent_units;
}

bool TonePlayer::take() {
  if (waiting_.empty()) return false;
  current_ = waiting_.pop();
  waiting_units_ -= std::uint64_t{current_.sound_units} + current_.silent_units;
  active_ = true;
  left_sound_ = current_.sound_units;
  left_silent_ = current_.silent_units;
  if (recording()) {
    timeline_.push_back(
        PlayedEntry{pos_, current_.divisor, current_.sound_units, current_.silent_units});
  }
  return true;
}

bool TonePlayer::play_until(std::uint64_t unit) {
  if (held_ || unit <= pos_) return false;
  return advance(unit - pos_, [this](const ToneSegment& s) {
    if (out_ != nullptr) out_->played(s);
  });
}

void ToneQueue::reset(std::uint64_t first_unit, sound::Driver* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  player_ = TonePlayer(first_unit, out);
  held_ns_.store(0, std::memory_order_release);
}

void ToneQueue::hold(TonePlayer& p, bool held, std::int64_t held_ns) {
  held_ns_.store(held_ns, std::memory_order_release);
  p.set_held(held);
}

ToneQueue& queue() {
  // Never destroyed: a device's rester may still ask for a plan while the
  // program exits from somewhere else (a fault, a signal).
  static ToneQueue* const q = new ToneQueue;
  return *q;
}

}  // namespace sound
