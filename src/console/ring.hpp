// A ring of fixed capacity: at most N values wait, oldest first, in storage of
// its own (nothing is allocated after construction). The PC's keyboard buffer
// (KeyBuffer) and the tone player's waiting entries are both one.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

template <class T, std::size_t N>
class FixedRing {
  static_assert(N > 0, "a ring holds at least one value");

 public:
  static constexpr std::size_t kCapacity = N;

  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == N; }
  std::size_t size() const { return count_; }

  // Appends a value behind the others; when full, returns false and leaves
  // the ring as it was.
  bool push(T value) {
    if (full()) return false;
    slots_[(head_ + count_) % N] = std::move(value);
    ++count_;
    return true;
  }
  // The oldest value; the ring must not be empty.
  const T& front() const { return slots_[head_]; }
  T& front() { return slots_[head_]; }
  // The i-th oldest value, i < size().
  const T& at(std::size_t i) const { return slots_[(head_ + i) % N]; }
  // The oldest value, removed; the ring must not be empty.
  T pop() {
    T value = std::move(slots_[head_]);
    head_ = (head_ + 1) % N;
    --count_;
    return value;
  }
  void clear() {
    head_ = 0;
    count_ = 0;
  }

 private:
  std::array<T, N> slots_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};
