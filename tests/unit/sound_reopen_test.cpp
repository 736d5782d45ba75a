// When a sound device that would not open again is tried next: at the first
// tone 1 s after a failure, then after 2, 4, 8 and 16 s, and never more than
// 30 s apart; an open device starts the count afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/reopen_backoff.hpp"

namespace {

constexpr std::int64_t kS = 1'000'000'000;

TEST(ReopenBackoff, EachFailureDoublesTheWaitUpTo30Seconds) {
  platform::ReopenBackoff b;
  EXPECT_TRUE(b.may_try(0));
  // Tries that fail at once, each at the first moment it is allowed.
  const std::vector<std::int64_t> waits = {1, 2, 4, 8, 16, 30, 30, 30};
  std::int64_t now = 5 * kS;
  for (const std::int64_t wait : waits) {
    SCOPED_TRACE(wait);
    ASSERT_TRUE(b.may_try(now));
    b.failed(now);
    EXPECT_EQ(b.wait_ns(), wait * kS);
    EXPECT_FALSE(b.may_try(now));
    EXPECT_FALSE(b.may_try(now + wait * kS - 1));
    EXPECT_TRUE(b.may_try(now + wait * kS));
    now += wait * kS;
  }
}

TEST(ReopenBackoff, ATryLaterThanAllowedWaitsFromItsOwnFailure) {
  platform::ReopenBackoff b;
  b.failed(0);
  // The next tone comes 7 s later; it fails too: 2 s from then, not from 1 s.
  ASSERT_TRUE(b.may_try(7 * kS));
  b.failed(7 * kS);
  EXPECT_FALSE(b.may_try(9 * kS - 1));
  EXPECT_TRUE(b.may_try(9 * kS));
}

TEST(ReopenBackoff, AnOpenDeviceStartsTheCountAfresh) {
  platform::ReopenBackoff b;
  for (std::int64_t t : {0, 1, 3, 7}) b.failed(t * kS);
  ASSERT_EQ(b.wait_ns(), 8 * kS);
  b.opened();
  EXPECT_EQ(b.wait_ns(), 0);
  EXPECT_TRUE(b.may_try(7 * kS));
  b.failed(20 * kS);
  EXPECT_EQ(b.wait_ns(), 1 * kS);
  EXPECT_FALSE(b.may_try(21 * kS - 1));
  EXPECT_TRUE(b.may_try(21 * kS));
}

}  // namespace
