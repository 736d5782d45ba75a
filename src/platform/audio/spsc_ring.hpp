// A ring of fixed capacity between one producer thread and one consumer
// thread, without a lock: push never waits (a full ring refuses the value),
// pop never waits (an empty ring gives nothing). The game thread hands a
// sound device's callback the stretches it is to play through one.
//
// The producer alone moves the tail, the consumer alone the head; each
// publishes its move with release and reads the other's with acquire, so a
// value is written before the consumer can see it and read before the
// producer may write over it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace platform {

template <class T, std::size_t N>
class SpscRing {
  static_assert(N >= 2, "a ring holds at least one value");

 public:
  static constexpr std::size_t kCapacity = N - 1;

  // Producer: appends a value; false (and nothing changed) when full.
  bool push(const T& value) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t next = (tail + 1) % N;
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = value;
    tail_.store(next, std::memory_order_release);
    return true;
  }
  // Producer: how many more values push would take now (at least).
  std::size_t room() const {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t head = head_.load(std::memory_order_acquire);
    return (head + N - tail - 1) % N;
  }

  // Consumer: the oldest value, taken out; nothing when empty.
  std::optional<T> pop() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
    T value = slots_[head];
    head_.store((head + 1) % N, std::memory_order_release);
    return value;
  }

 private:
  std::array<T, N> slots_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace platform
