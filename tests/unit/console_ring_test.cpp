// The fixed ring under the key buffer and the tone player: oldest first, a
// push into a full ring changes nothing, and the order holds however often
// the values wrap past the end of its storage.
#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "console/ring.hpp"

namespace {

// Random pushes, pops and clears against a deque that plays the same ring by
// its rules, at capacities that wrap at once, often and seldom.
template <std::size_t N>
void follows_a_bounded_deque(unsigned seed) {
  FixedRing<std::string, N> ring;
  std::deque<std::string> model;
  std::mt19937 random(seed);
  for (int step = 0; step < 5000; ++step) {
    const unsigned op = random() % 16;
    if (op < 8) {
      const std::string value = std::to_string(step);
      const bool fits = model.size() < N;
      ASSERT_EQ(ring.push(value), fits) << "step " << step;
      if (fits) model.push_back(value);
    } else if (op < 15) {
      if (model.empty()) continue;
      ASSERT_EQ(ring.front(), model.front()) << "step " << step;
      ASSERT_EQ(ring.pop(), model.front()) << "step " << step;
      model.pop_front();
    } else {
      ring.clear();
      model.clear();
    }
    ASSERT_EQ(ring.size(), model.size()) << "step " << step;
    ASSERT_EQ(ring.empty(), model.empty());
    ASSERT_EQ(ring.full(), model.size() == N);
  }
}

TEST(FixedRing, FollowsABoundedDequeAtEveryCapacity) {
  for (unsigned seed : {1u, 2u, 3u}) {
    follows_a_bounded_deque<1>(seed);
    follows_a_bounded_deque<2>(seed);
    follows_a_bounded_deque<15>(seed);
    follows_a_bounded_deque<32>(seed);
  }
}

TEST(FixedRing, APushIntoAFullRingLeavesEveryValueInPlace) {
  FixedRing<int, 3> ring;
  // Wrapped: storage holds 4 5 3, oldest at the end.
  for (int v : {1, 2, 3}) ASSERT_TRUE(ring.push(v));
  EXPECT_EQ(ring.pop(), 1);
  EXPECT_EQ(ring.pop(), 2);
  ASSERT_TRUE(ring.push(4));
  ASSERT_TRUE(ring.push(5));
  EXPECT_FALSE(ring.push(6));
  EXPECT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring.pop(), 3);
  EXPECT_EQ(ring.pop(), 4);
  EXPECT_EQ(ring.pop(), 5);
  EXPECT_TRUE(ring.empty());
}

TEST(FixedRing, MovesValuesInAndOut) {
  FixedRing<std::unique_ptr<int>, 2> ring;
  ASSERT_TRUE(ring.push(std::make_unique<int>(7)));
  ASSERT_TRUE(ring.push(std::make_unique<int>(8)));
  std::unique_ptr<int> first = ring.pop();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, 7);
  EXPECT_EQ(*ring.front(), 8);
}

}  // namespace
