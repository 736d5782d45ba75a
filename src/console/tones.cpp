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
  ring_[(head_ + count_) % kWaitingCapacity] = e;
  ++count_;
  waiting_units_ += std::uint64_t{e.sound_units} + e.silent_units;
}

bool TonePlayer::take() {
  if (count_ == 0) return false;
  current_ = ring_[head_];
  head_ = (head_ + 1) % kWaitingCapacity;
  --count_;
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
  // Never destroyed: a device thread may still take from it while the
  // program exits from somewhere else (a fault, a signal).
  static ToneQueue* const q = new ToneQueue;
  return *q;
}

std::uint64_t unit_of_ns(std::int64_t t_ns) {
  if (t_ns <= 0) return 0;
  return static_cast<std::uint64_t>(timer::periods_at(t_ns, kUnitCycles));
}

std::int64_t unit_start_ns(std::uint64_t unit) {
  return timer::period_start_ns(static_cast<std::int64_t>(unit), kUnitCycles);
}

std::uint64_t unit_start_sample(std::uint64_t unit, std::int64_t rate) {
  return static_cast<std::uint64_t>(static_cast<timer::Wide>(unit) * kUnitCycles * rate / kTimerHz);
}

std::uint64_t units_before_sample(std::uint64_t s, std::int64_t rate) {
  const timer::Wide den = static_cast<timer::Wide>(kUnitCycles) * rate;
  return static_cast<std::uint64_t>((static_cast<timer::Wide>(s) * kTimerHz + den - 1) / den);
}

}  // namespace sound
