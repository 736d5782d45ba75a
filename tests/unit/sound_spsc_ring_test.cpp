// The ring between the game thread and a sound device's callback: every value
// arrives once, in order, with real threads on both sides; a full ring refuses
// a value and leaves the others as they were; room() never promises more than
// push takes.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/spsc_ring.hpp"

namespace {

struct Item {
  std::uint64_t seq = 0;
  std::uint64_t check = 0;  // written with seq: a torn value shows
};

TEST(SpscRing, EveryValueArrivesOnceAndInOrderAcrossThreads) {
  // Small rings run full and empty often; a larger one rarely.
  for (const std::size_t capacity : {1u, 3u, 63u}) {
    SCOPED_TRACE(capacity);
    // Every hand-over between the two threads waits for the other one to
    // run, which on a loaded machine can take a time slice (10 ms on two
    // cores beside four busy loops): as many values as give some 1000
    // hand-overs (a full ring's worth each).
    const std::uint64_t kValues = 1'000 * (capacity + 1);
    const auto run = [kValues](auto& ring) {
      // Each side sleeps on the other's count while the ring is full (or
      // empty) and is woken by its next step, so that a loaded machine
      // slows the hand-over only as much as the threads' own work: no
      // side spins for its turn behind other programs. (A mutex and a
      // condition variable, not std::atomic's wait: that one can miss a
      // wake-up in the C++ library of the Windows build.)
      std::mutex m;
      std::condition_variable moved;
      std::uint64_t pushed = 0;
      std::uint64_t popped = 0;
      const auto count = [&m, &moved](std::uint64_t& n, std::uint64_t value) {
        {
          const std::lock_guard<std::mutex> lock(m);
          n = value;
        }
        moved.notify_all();
      };
      const auto await_change = [&m, &moved](const std::uint64_t& n, std::uint64_t seen) {
        std::unique_lock<std::mutex> lock(m);
        moved.wait(lock, [&n, seen] { return n != seen; });
      };
      const auto read = [&m](const std::uint64_t& n) {
        const std::lock_guard<std::mutex> lock(m);
        return n;
      };
      std::thread producer([&, kValues] {
        for (std::uint64_t i = 0; i < kValues;) {
          const std::uint64_t seen = read(popped);
          if (ring.push(Item{i, i * 2654435761u})) {
            count(pushed, ++i);
          } else {
            await_change(popped, seen);
          }
        }
      });
      std::vector<std::uint64_t> wrong;
      std::uint64_t next = 0;
      while (next < kValues) {
        const std::uint64_t seen = read(pushed);
        const auto v = ring.pop();
        if (!v) {
          await_change(pushed, seen);
          continue;
        }
        if (v->seq != next || v->check != next * 2654435761u) wrong.push_back(next);
        count(popped, ++next);
      }
      producer.join();
      EXPECT_TRUE(wrong.empty()) << wrong.size() << " values out of place, first at "
                                 << (wrong.empty() ? 0 : wrong.front());
      EXPECT_FALSE(ring.pop().has_value());
    };
    if (capacity == 1) {
      platform::SpscRing<Item, 2> ring;
      run(ring);
    } else if (capacity == 3) {
      platform::SpscRing<Item, 4> ring;
      run(ring);
    } else {
      platform::SpscRing<Item, 64> ring;
      run(ring);
    }
  }
}

TEST(SpscRing, AFullRingRefusesAValueAndKeepsTheOthers) {
  platform::SpscRing<int, 4> ring;
  EXPECT_EQ(ring.room(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ring.push(i)) << i;
  EXPECT_EQ(ring.room(), 0u);
  EXPECT_FALSE(ring.push(99));
  EXPECT_EQ(ring.pop(), 0);
  EXPECT_EQ(ring.room(), 1u);
  EXPECT_TRUE(ring.push(3));
  EXPECT_FALSE(ring.push(100));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(ring.pop(), i);
  EXPECT_FALSE(ring.pop().has_value());
  EXPECT_EQ(ring.room(), 3u);
}

}  // namespace
