// The key queue: polling never waits, keys come out complete and in order,
// at most the PC's 15 wait, and a loop that keeps polling an empty queue
// idles instead of spinning.
#include <string>
#include <vector>

#include "support/headless_game.hpp"

namespace {

using ConsoleKeys = test::HeadlessGame;
using test::kMs;

// After this many empty polls in a row, an empty poll waits for input, with
// no deadline: on the headless platform such a wait lets at most its idle
// step of virtual time go by.
constexpr int kFreePolls = 8;
constexpr std::int64_t kIdleWait = platform::Headless::kIdleStepNs;

TEST_F(ConsoleKeys, EmptyPollReturnsTheEmptyTextAtOnce) {
  const std::int64_t before = platform.now_ns();
  EXPECT_EQ(key_poll(), "");
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(platform.now_ns(), before);
}

TEST_F(ConsoleKeys, KeyTextsComeOutWhole) {
  const std::vector<Text> keys = {
      "a",    "A",    "1",           test::kSpace,    test::kEnter, test::kEsc,
      "\x08", "\x03", test::kPageUp, test::kPageDown, test::kF1,    Text("\0\x44", 2)};
  platform.type(keys);
  for (const Text& key : keys) EXPECT_EQ(key_poll(), key);
  EXPECT_EQ(key_poll(), "");
}

TEST_F(ConsoleKeys, PageDownIsCode0Then81AndWaitsUntilPolled) {
  platform.type({test::kPageDown});
  EXPECT_TRUE(key_waiting());
  EXPECT_TRUE(key_waiting());  // asking removes nothing
  delay_seconds(0.3);
  EXPECT_TRUE(key_waiting());
  const Text key = key_poll();
  ASSERT_EQ(key.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(key[0]), 0);
  EXPECT_EQ(static_cast<unsigned char>(key[1]), 81);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(key_poll(), "");
}

TEST(KeyBufferTest, HoldsFifteenKeysInOrderAndDropsTheRest) {
  KeyBuffer b;
  // Around the ring twice, so the keys wrap past its end.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(b.push(text_char('a' + i)), i < 15) << "key " << i;
    }
    EXPECT_TRUE(b.full());
    for (int i = 0; i < 7; ++i) EXPECT_EQ(b.pop(), text_char('a' + i));
    EXPECT_TRUE(b.push("x"));
    for (int i = 7; i < 15; ++i) EXPECT_EQ(b.pop(), text_char('a' + i));
    EXPECT_EQ(b.pop(), "x");
    EXPECT_TRUE(b.empty());
  }
  EXPECT_EQ(b.dropped(), 10u);
}

TEST_F(ConsoleKeys, ABurstOf5000KeysKeepsTheFirstFifteenCompleteAndInOrder) {
  std::vector<Text> keys;
  for (int i = 0; i < 5000; ++i) {
    keys.push_back(i % 7 == 0 ? Text{'\0', static_cast<char>(59 + i % 10)}
                              : text_char(32 + i % 95));
  }
  platform.type(keys);
  std::vector<Text> got;
  while (key_waiting()) got.push_back(key_poll());
  EXPECT_EQ(got, std::vector<Text>(keys.begin(), keys.begin() + 15));
  // Room again: the next key is taken.
  platform.type({"z"});
  EXPECT_EQ(key_poll(), "z");
}

TEST_F(ConsoleKeys, KeysTypedWhileTheBufferIsFullAreLostUntilThereIsRoom) {
  const std::int64_t t0 = platform.now_ns();
  std::vector<Text> fifteen;
  for (int i = 0; i < 15; ++i) fifteen.push_back(text_char('a' + i));
  platform.type_at(t0 + 10 * kMs, fifteen);
  platform.type_at(t0 + 20 * kMs, {"1", "2"});  // the buffer is full: lost
  delay_seconds(0.1);
  EXPECT_EQ(key_poll(), "a");
  platform.type({"3"});  // one free place
  platform.type({"4"});
  std::vector<Text> got;
  for (Text key = key_poll(); !key.empty(); key = key_poll()) got.push_back(key);
  std::vector<Text> want(fifteen.begin() + 1, fifteen.end());
  want.push_back("3");
  EXPECT_EQ(got, want);
}

TEST_F(ConsoleKeys, KeysTypedWhileTheGameIsBusyKeepTheirOrder) {
  const std::int64_t t0 = platform.now_ns();
  platform.type_at(t0 + 10 * kMs, {"1", "2"});
  platform.type_at(t0 + 500 * kMs, {"3"});
  platform.type_at(t0 + 1900 * kMs, {test::kPageUp, "4"});
  delay_seconds(2);  // busy: nothing is read meanwhile
  std::vector<Text> got;
  for (Text key = key_poll(); !key.empty(); key = key_poll()) got.push_back(key);
  EXPECT_EQ(got, (std::vector<Text>{"1", "2", "3", test::kPageUp, "4"}));
}

// Polls `n` times, all empty, and returns how far the virtual clock moved.
std::int64_t empty_polls(platform::Headless& p, int n) {
  const std::int64_t before = p.now_ns();
  for (int i = 0; i < n; ++i) EXPECT_EQ(key_poll(), "") << "poll " << i + 1;
  return p.now_ns() - before;
}

TEST_F(ConsoleKeys, IdleWaitStartsOnlyAfterEightEmptyPolls) {
  struct Case {
    const char* after;
    void (*action)();
  };
  const std::vector<Case> cases = {
      {"a delay", [] { delay_seconds(0.07); }},
      {"a zero delay", [] { delay_seconds(0); }},
      {"printing", [] { console_print("x"); }},
      {"locating", [] { console_locate(3, 3); }},
      {"clearing", [] { console_clear(); }},
      {"a newline", [] { console_newline(); }},
      {"a key", [] { key_poll(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    EXPECT_GT(empty_polls(platform, 20), 0);  // idle by now
    if (std::string(c.after) == "a key") platform.type({"k"});
    c.action();
    EXPECT_EQ(empty_polls(platform, kFreePolls), 0);
    EXPECT_EQ(empty_polls(platform, 1), kIdleWait);
    EXPECT_EQ(empty_polls(platform, 3), 3 * kIdleWait);
  }
}

// A game that waits for a key gives the platform no deadline: nothing
// periodic wakes a real terminal or window while it waits.
TEST_F(ConsoleKeys, AnIdleWaitHasNoDeadline) {
  const platform::Headless::Waits before = platform.waits();
  empty_polls(platform, kFreePolls + 50);
  EXPECT_EQ(platform.waits().untimed - before.untimed, 50);
  EXPECT_EQ(platform.waits().timed, before.timed);
}

TEST_F(ConsoleKeys, IdleWaitEndsWhenAKeyArrives) {
  empty_polls(platform, kFreePolls);
  const std::int64_t t0 = platform.now_ns();
  platform.type_at(t0 + 3 * kMs, {"q"});
  EXPECT_EQ(key_poll(), "q");
  EXPECT_EQ(platform.now_ns(), t0 + 3 * kMs);
  // The key counts as activity: the next polls are free again.
  EXPECT_EQ(empty_polls(platform, kFreePolls), 0);
}

TEST_F(ConsoleKeys, RacePollsBetweenDelaysNeverWait) {
  // One step: a poll, five horses each polled and drawn or not, a 0.07 s
  // delay. Every wait comes from the delays alone.
  platform.sleep_until(
      console_detail::tick_start_ns(console_detail::tick_of(platform.now_ns()) + 1));
  const std::int64_t start_tick = console_detail::tick_of(platform.now_ns());
  constexpr int kSteps = 300;
  for (int step = 0; step < kSteps; ++step) {
    const std::int64_t before = platform.now_ns();
    EXPECT_EQ(key_poll(), "");
    for (int h = 1; h <= 5; ++h) {
      EXPECT_EQ(key_poll(), "");
      if (step % 3 == 0) {  // the run-out's passes draw nothing for finished horses
        console_locate(2 * h + 1, 5 + step % 70);
        console_print(
            "\xb2"
            "1\xb2");
      }
    }
    ASSERT_EQ(platform.now_ns(), before) << "step " << step;
    delay_seconds(0.07);
  }
  EXPECT_EQ(platform.now_ns(), console_detail::tick_start_ns(start_tick + kSteps));
}

TEST_F(ConsoleKeys, WaitingForAKeyIdlesTheClockForward) {
  // "Druk op een toets": polling until a key comes lets virtual time run in
  // steps of at most 25 ms, and the key is taken the moment it arrives.
  const std::int64_t t0 = platform.now_ns();
  platform.type_at(t0 + 1234 * kMs + 5, {"z"});
  int polls = 0;
  Text key;
  while ((key = key_poll()).empty()) ++polls;
  EXPECT_EQ(key, "z");
  EXPECT_EQ(platform.now_ns(), t0 + 1234 * kMs + 5);
  EXPECT_EQ(polls, kFreePolls + 49);  // 49 full waits; the next one is cut short by the key
}

}  // namespace
