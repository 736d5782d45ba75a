// Bursts of 5000 keys in the betting round and during the race: nothing is
// lost or made up, every key is taken as the game's rules say, and the game
// goes on afterwards.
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
};

StakingOutcome stake_by_the_rules(int capital, const std::vector<Text>& keys) {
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
      return o;
    } else if (key == " " || key == "\r") {
      if (o.capital < capital) return o;
      ++o.beeps;
    } else {
      ++o.beeps;
    }
  }
  ADD_FAILURE() << "the burst never ends the round";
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
  mixed.push_back(" ");  // in case nothing in it starts the race
  std::vector<Text> all_a(kBurst, "A");
  all_a.push_back(" ");
  const BettingBurst bursts[] = {{"5000 A", all_a}, {"mixed", mixed}, {"mixed with Esc", with_esc}};

  for (const BettingBurst& b : bursts) {
    SCOPED_TRACE(b.name);
    game.capital = 100;
    script_betting();
    const std::size_t log_before = console_detail::tone_log().size();
    platform.type_when_shown(22, 41, "  Geef Uw inzet", b.keys);
    betting_round();

    const StakingOutcome want = stake_by_the_rules(100, b.keys);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(game.pair_stake[k], want.stake[k]) << "pair " << k;
    EXPECT_EQ(game.capital, want.capital);
    EXPECT_EQ(game.quit_flag, want.quit_flag);
    const auto tones = tones_since(log_before);
    EXPECT_EQ(count_of(tones, kBeep), want.beeps);
    EXPECT_EQ(count_of(tones, kClick), want.clicks);
    // The keys after the one that ended the round are still waiting.
    EXPECT_EQ(drain_keys(), static_cast<int>(b.keys.size() - want.consumed));
    EXPECT_EQ(platform.pending_keys(), 0u);
  }
  // The rules' own figures for the burst of one letter.
  const StakingOutcome a = stake_by_the_rules(100, all_a);
  EXPECT_EQ(a.stake[1], 100);
  EXPECT_EQ(a.capital, 0);
  EXPECT_EQ(a.beeps, static_cast<std::size_t>(kBurst - 100));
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
  // One poll per step (the first poll comes before the keys) and five per
  // run-out pass, one key each.
  const int polls = 72 + 3 * 5;
  // The race kept its pace: a tick per step after the first, three for the
  // run-out.
  EXPECT_EQ(test::ticks_between(start, now()), 72 + 3);
  const std::size_t log_before = console_detail::tone_log().size();

  // The payout drops the rest without a sound and pays as usual.
  game.quit_flag = 0;
  EXPECT_TRUE(key_waiting());
  settle_race();
  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_EQ(game.capital, 95 + 12 * 5);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(count_of(tones_since(log_before), kBeep), 0u);
  EXPECT_EQ(platform.pending_keys(), 0u);

  // The same race again, counting what is left instead of paying out.
  reset_track();
  script_draws(std::vector<double>(73 * 5, 0.0));
  platform.type_at(now() + 1, keys);
  run_race();
  EXPECT_EQ(game.winning_pair_mask, 6);
  EXPECT_EQ(drain_keys(), kBurst - polls);
}

}  // namespace
