// Bursts of 5000 keys in the betting round and during the race: the first 15
// fill the PC's keyboard buffer and are taken as the game's rules say, the
// rest are lost without a sound, nothing is made up, and the game goes on
// afterwards.
#include <random>
#include <string>
#include <vector>

#include "game_support.hpp"

namespace {

using test::count_of;
using test::draw_for;
using test::kBeep;
using test::kClick;
using test::kEsc;
using test::tones_since;

constexpr int kBurst = 5000;

// Takes every key still waiting in the console's queue.
int drain_keys() {
  int n = 0;
  while (key_waiting()) {
    key_poll();
    ++n;
  }
  return n;
}

// What the staking loop makes of a burst that arrives as it starts to poll:
// a plain reading of the rules, key by key.
struct StakingOutcome {
  std::array<int, 11> stake{};
  int capital = 0;
  int quit_flag = 0;
  std::size_t beeps = 0;
  std::size_t clicks = 0;
  std::size_t consumed = 0;  // keys up to and including the one that ends the round
  bool ended = false;
};

// `must_end`: the keys end the round (else running out of keys is fine).
StakingOutcome stake_by_the_rules(int capital, const std::vector<Text>& keys, bool must_end) {
  StakingOutcome o;
  o.capital = capital;
  for (const Text& raw : keys) {
    ++o.consumed;
    Text key = raw;
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'J') {
      const int k = key[0] - 'A' + 1;
      if (o.stake[k] < 100 && o.capital > 0) {
        ++o.stake[k];
        --o.capital;
        ++o.clicks;
      } else {
        ++o.beeps;
      }
    } else if (key == kEsc) {
      o.quit_flag = 1;
      o.ended = true;
      return o;
    } else if (key == " " || key == "\r") {
      o.ended = o.capital < capital;
      if (o.ended) return o;
      ++o.beeps;
    } else {
      ++o.beeps;
    }
  }
  if (must_end) ADD_FAILURE() << "the keys never end the round";
  return o;
}

// Every kind of key: pair letters in both cases, the other letters, digits,
// Space and Enter, control keys and extended keys, a code page 437 letter.
std::vector<Text> random_burst(std::mt19937& rng, int n, bool with_esc) {
  static const std::vector<Text> others = {
      "K",       "z",       "0",         "9",    "\b", "\t", "\x03", test::kPageUp, test::kPageDown,
      test::kF1, test::kUp, test::kHome, "\x82", "-",  "#"};
  std::vector<Text> keys;
  for (int i = 0; i < n; ++i) {
    const unsigned r = rng() % 100;
    if (r < 55) {
      keys.push_back(Text(1, static_cast<char>((rng() % 2 ? 'A' : 'a') + rng() % 10)));
    } else if (r < 60) {
      keys.push_back(rng() % 2 ? " " : "\r");
    } else if (with_esc && r < 61) {
      keys.push_back(kEsc);
    } else {
      keys.push_back(others[rng() % others.size()]);
    }
  }
  return keys;
}

class Burst : public test::RaceScreenGame {
 protected:
  void SetUp() override {
    RaceScreenGame::SetUp();
    game.capital = 100;
  }
  // Forms 50 and 50, payouts at their lowest.
  void script_betting() {
    std::vector<double> draws = {draw_for(10, 21), draw_for(10, 21)};
    draws.insert(draws.end(), 10, 0.0);
    script_draws(draws);
  }
};

struct BettingBurst {
  const char* name;
  std::vector<Text> keys;
};

TEST_F(Burst, FiveThousandKeysInTheBettingRoundAreTakenByTheRules) {
  std::mt19937 rng(5000);
  std::vector<Text> with_esc = random_burst(rng, kBurst, true);
  std::vector<Text> mixed = random_burst(rng, kBurst, false);
  const std::vector<Text> all_a(kBurst, "A");
  const BettingBurst bursts[] = {{"5000 A", all_a}, {"mixed", mixed}, {"mixed with Esc", with_esc}};
  constexpr std::size_t kBuffer = KeyBuffer::kCapacity;
  // Typed ten seconds after the burst, should the round still go on.
  const std::vector<Text> later = {"B", " "};

  for (const BettingBurst& b : bursts) {
    SCOPED_TRACE(b.name);
    game.capital = 100;
    script_betting();
    const std::size_t log_before = console_detail::tone_log().size();
    platform.type_when(
        [&](const ScreenBuffer& s) {
          if (s.at(22, 43).ch != 'G') return false;  // "  Geef Uw inzet"
          platform.type(b.keys);
          platform.type_at(platform.now_ns() + 10 * test::kSecond, later,
                           platform::Headless::Pace::kOneByOne);
          return true;
        },
        {});
    betting_round();

    // What the rules make of the keys that fit, then the later ones.
    std::vector<Text> kept(b.keys.begin(), b.keys.begin() + kBuffer);
    const StakingOutcome first = stake_by_the_rules(100, kept, false);
    const bool ended_in_burst = first.ended;
    std::vector<Text> typed = kept;
    if (!ended_in_burst) typed.insert(typed.end(), later.begin(), later.end());
    const StakingOutcome want = stake_by_the_rules(100, typed, true);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(game.pair_stake[k], want.stake[k]) << "pair " << k;
    EXPECT_EQ(game.capital, want.capital);
    EXPECT_EQ(game.quit_flag, want.quit_flag);
    // One sound for each key taken, none for the keys lost.
    const auto tones = tones_since(log_before);
    EXPECT_EQ(count_of(tones, kBeep), want.beeps);
    EXPECT_EQ(count_of(tones, kClick), want.clicks);
    EXPECT_LE(want.beeps + want.clicks, kBuffer + later.size());
    // The kept keys after the one that ended the round are still waiting.
    EXPECT_EQ(drain_keys(), static_cast<int>(ended_in_burst ? kBuffer - want.consumed : 0));
    EXPECT_EQ(platform.pending_keys(), ended_in_burst ? later.size() : 0u);
    platform = platform::Headless();
    console_attach(platform);
    draw_race_screen();
    reset_track();
  }
}

TEST_F(Burst, FiveThousandKeysDuringTheRaceAreTakenOnePerPoll) {
  std::mt19937 rng(73);
  std::vector<Text> keys = random_burst(rng, kBurst, false);
  game.pair_stake[1] = 5;  // pair A, horses 1 and 2
  game.pair_payout[6] = 12;
  game.capital = 95;
  for (int h = 1; h <= 5; ++h) game.horse[h].horse_form = 50;
  // Every horse advances on every turn: horses 1 and 2 finish in step 73,
  // then the run-out's three passes poll five times each.
  script_draws(std::vector<double>(73 * 5, 0.0));
  const std::int64_t start = now();
  platform.type_at(start + 1, keys);
  run_race();

  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_EQ(game.winning_pair_mask, 6);
  // The race kept its pace: a tick per step after the first, three for the
  // run-out.
  EXPECT_EQ(test::ticks_between(start, now()), 72 + 3);
  // Its 87 polls took the 15 keys that fit, one per poll; the rest were lost.
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(platform.pending_keys(), 0u);

  // The same race with the burst arriving in its last pass, as the second
  // horse is drawn (the first poll of the pass has nothing new to show): the
  // four polls left take four keys and eleven still wait.
  reset_track();
  script_draws(std::vector<double>(73 * 5, 0.0));
  const std::int64_t again = now();
  platform.type_when(
      [&](const ScreenBuffer&) {
        if (test::ticks_between(again, now()) < 72 + 2) return false;
        platform.type(keys);
        return true;
      },
      {});
  run_race();
  EXPECT_EQ(game.winning_pair_mask, 6);
  EXPECT_EQ(drain_keys(), static_cast<int>(KeyBuffer::kCapacity) - 4);

  // The payout drops what waits without a sound and pays as usual.
  platform.type(keys);
  const std::size_t log_before = console_detail::tone_log().size();
  game.quit_flag = 0;
  EXPECT_TRUE(key_waiting());
  settle_race();
  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_EQ(game.capital, 95 + 12 * 5);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(count_of(tones_since(log_before), kBeep), 0u);
}

}  // namespace
