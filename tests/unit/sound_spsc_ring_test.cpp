// The ring between the game thread and a sound device's callback: every value
// arrives once, in order, with real threads on both sides; a full ring refuses
// a value and leaves the others as they were; room() never promises more than
// push takes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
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
    constexpr std::uint64_t kValues = 200'000;
    const auto run = [](auto& ring) {
      std::thread producer([&ring] {
        for (std::uint64_t i = 0; i < kValues;) {
          if (ring.push(Item{i, i * 2654435761u})) {
            ++i;
          } else {
            std::this_thread::yield();
          }
        }
      });
      std::vector<std::uint64_t> wrong;
      std::uint64_t next = 0;
      while (next < kValues) {
        const auto v = ring.pop();
        if (!v) {
          std::this_thread::yield();
          continue;
        }
        if (v->seq != next || v->check != next * 2654435761u) wrong.push_back(next);
        ++next;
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
