// Ten thousand rounds with random keys on the headless platform, seeded so
// every run plays the same games. Throughout: the capital never goes below 0,
// no stake exceeds 100, the staking follows the rules key by key, every
// payout adds exactly payout x stake, and every screen the game shows has the
// stakes, payouts and capital of the game state in their cells.
// GLIM_SOAK_ROUNDS sets another number of rounds.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "game_support.hpp"

namespace {

using test::kEsc;

int rounds_to_play() {
  if (const char* env = std::getenv("GLIM_SOAK_ROUNDS")) return std::atoi(env);
  return 10000;
}

Text padded(const char* s) {
  Text t = s;
  return t + Text(17 - t.size(), ' ');
}

// True when the screen shows `text` from row, col on. Compares cells in place:
// it runs on every one of about a million screens.
bool shows(const ScreenBuffer& s, int row, int col, const Text& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (s.at(row, col + static_cast<int>(i)).ch != static_cast<unsigned char>(text[i]))
      return false;
  }
  return true;
}

// n right-aligned in a field of `width` blanks, as a PC figure shows it
// (n is never negative here and always fits).
bool shows_number(const ScreenBuffer& s, int row, int col, int width, long long n) {
  for (int c = col + width - 1; c >= col; --c) {
    const bool digit = n > 0 || c == col + width - 1;
    if (s.at(row, c).ch != (digit ? '0' + n % 10 : ' ')) return false;
    n /= 10;
  }
  return n == 0;
}

bool shows_blanks(const ScreenBuffer& s, int row, int col, int n) {
  for (int c = col; c < col + n; ++c) {
    if (s.at(row, c).ch != ' ') return false;
  }
  return true;
}

enum class Phase { idle, staking, race, settle };

class Soak : public test::HeadlessGame {
 protected:
  std::mt19937 rng{20250611};
  Phase phase = Phase::idle;
  bool stake_keys_armed = false;
  std::vector<Text> stake_keys;
  std::int32_t round_start_capital = 0;
  int winning_row = 0;
  long long presents_checked = 0;
  int failures = 0;
  std::string first_failure;

  Text random_key() {
    static const std::vector<Text> keys = {"A",  "b",  "J",  "k", "Z",       "5",          " ",
                                           "\r", "\b", "\t", "x", test::kF1, test::kPageUp};
    return keys[rng() % keys.size()];
  }

  // The keys for one betting round: a few, or many on one pair, or all in,
  // sometimes Esc; always ending in a stake and a start.
  std::vector<Text> random_stakes() {
    std::vector<Text> keys;
    const unsigned kind = rng() % 20;
    if (kind == 0) {
      keys.push_back(kEsc);
    } else if (kind < 3) {
      for (int i = 0; i < 1200; ++i) keys.push_back(Text(1, static_cast<char>('A' + rng() % 10)));
    } else if (kind < 5) {
      keys.assign(50 + rng() % 100, Text(1, static_cast<char>('a' + rng() % 10)));
    } else {
      const int n = static_cast<int>(rng() % 30);
      for (int i = 0; i < n; ++i) {
        keys.push_back(rng() % 2 ? Text(1, static_cast<char>('A' + rng() % 10)) : random_key());
      }
    }
    keys.push_back("A");
    keys.push_back(" ");
    return keys;
  }

  // The first failure is kept; the message is only made when one happens.
  template <class What>
  void check(bool ok, What&& what) {
    if (ok) return;
    if (failures++ == 0) first_failure = what();
  }

  // The cells of the pair table and the capital box against the game state.
  void check_screen(const ScreenBuffer& s) {
    ++presents_checked;
    check(game.capital >= 0, [&] { return std::string("capital below 0"); });
    for (int k = 1; k <= 10; ++k) {
      check(game.pair_stake[k] >= 0 && game.pair_stake[k] <= 100,
            [&] { return std::string("a stake outside 0..100"); });
      const int row = 14 + k;
      // The winning row flashes with its cells blank.
      if (phase == Phase::settle && row == winning_row && shows_blanks(s, row, 20, 7)) continue;
      const int mask = PairTable[static_cast<std::size_t>(k - 1)].pair_mask;
      check(shows_blanks(s, row, 20, 2) && shows_number(s, row, 22, 3, game.pair_stake[k]) &&
                shows_blanks(s, row, 25, 2),
            [&] {
              return std::string("stake cell of pair " + std::to_string(k) + " shows \"" +
                                 platform.row_text(row, 20, 26) + "\" for " +
                                 std::to_string(game.pair_stake[k]));
            });
      check(shows_blanks(s, row, 28, 2) && shows_number(s, row, 30, 3, game.pair_payout[mask]) &&
                shows_blanks(s, row, 33, 2),
            [&] {
              return std::string("payout cell of pair " + std::to_string(k) + " shows \"" +
                                 platform.row_text(row, 28, 34) + "\" for " +
                                 std::to_string(game.pair_payout[mask]));
            });
    }
    check(shows_number(s, 16, 64, 8, game.capital), [&] {
      return std::string("capital box shows \"" + platform.row_text(16, 64, 71) + "\" for " +
                         std::to_string(game.capital));
    });
    if (phase == Phase::staking) {
      using Box = std::array<Text, 3>;
      static const Box spent = {padded(""), padded("  U moet starten"), padded("     (SPATIE)")};
      static const Box staked = {padded("  Inzetten (A-J)"), padded("        of"),
                                 padded(" starten (SPATIE)")};
      static const Box fresh = {padded(""), padded("  Geef Uw inzet"), padded("      (A-J)")};
      const Box& want = game.capital == 0                    ? spent
                        : game.capital < round_start_capital ? staked
                                                             : fresh;
      check(shows(s, 21, 41, want[0]) && shows(s, 22, 41, want[1]) && shows(s, 23, 41, want[2]),
            [&] { return std::string("message box does not fit the stakes"); });
    }
  }

  void on_present(const ScreenBuffer& s) {
    static const Text kPrompt = "  Geef Uw inzet";
    static const Text kPressAKey = "Druk op een toets";
    const bool prompt = shows(s, 22, 41, kPrompt);
    if (stake_keys_armed && prompt) {
      stake_keys_armed = false;
      phase = Phase::staking;
      platform.type(stake_keys, platform::Headless::Pace::kOneByOne);
    }
    if (phase == Phase::staking || phase == Phase::race || phase == Phase::settle) check_screen(s);
    if (shows(s, 25, 1, kPressAKey)) {
      // The one key the game-over prompt takes; nothing more, so no key is
      // left for the next game.
      platform.type({random_key()});
      return;
    }
    // Keys now and then during the race and the payout; rarely Esc.
    if (phase == Phase::race || phase == Phase::settle) {
      const unsigned r = rng() % 4000;
      if (r == 0) {
        platform.type({kEsc});
      } else if (r < 600) {
        platform.type({random_key()});
      }
    }
  }
};

// The stakes, capital and quit flag the rules give for keys that arrive as
// the staking loop starts to poll.
struct Staked {
  std::array<int, 11> stake{};
  std::int32_t capital = 0;
  int quit_flag = 0;
};

Staked stake_by_the_rules(std::int32_t capital, const std::vector<Text>& keys) {
  Staked s;
  s.capital = capital;
  for (Text key : keys) {
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'J') {
      const int k = key[0] - 'A' + 1;
      if (s.stake[k] < 100 && s.capital > 0) {
        ++s.stake[k];
        --s.capital;
      }
    } else if (key == kEsc) {
      s.quit_flag = 1;
      return s;
    } else if ((key == " " || key == "\r") && s.capital < capital) {
      return s;
    }
  }
  return s;
}

TEST_F(Soak, RandomRoundsKeepMoneyStakesAndScreenRight) {
  const int rounds = rounds_to_play();
  ASSERT_GT(rounds, 0);
  platform.set_time_limit(std::numeric_limits<std::int64_t>::max() / 2);
  platform.on_present = [this](const ScreenBuffer& s, std::int64_t) { on_present(s); };
  game_setup();

  int games = 0, game_overs = 0, esc_in_betting = 0, esc_in_race = 0, esc_in_settle = 0;
  int wins = 0;
  bool new_game = true;
  for (int round = 0; round < rounds && failures == 0; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (new_game) {
      phase = Phase::idle;
      draw_race_screen();
      game.capital = 100;
      new_game = false;
      ++games;
    }
    reset_track();

    // Betting: the keys go in once the round's prompt shows.
    phase = Phase::idle;
    stake_keys = random_stakes();
    stake_keys_armed = true;
    round_start_capital = game.capital;
    betting_round();
    ASSERT_FALSE(stake_keys_armed) << "the staking prompt never showed";
    const Staked want = stake_by_the_rules(round_start_capital, stake_keys);
    for (int k = 1; k <= 10; ++k) ASSERT_EQ(game.pair_stake[k], want.stake[k]) << "pair " << k;
    ASSERT_EQ(game.capital, want.capital);
    ASSERT_EQ(game.quit_flag, want.quit_flag);
    if (game.quit_flag != 0) {
      ++esc_in_betting;
      new_game = true;
      continue;
    }

    phase = Phase::race;
    run_race();
    if (game.quit_flag != 0) {
      ++esc_in_race;
      new_game = true;
      continue;
    }
    int winner = 0;
    for (const Pair& p : PairTable) {
      if (p.pair_mask == game.winning_pair_mask) winner = p.number;
    }
    ASSERT_NE(winner, 0) << "winning mask " << game.winning_pair_mask;
    const std::int32_t before = game.capital;
    const std::int32_t winnings =
        game.pair_payout[game.winning_pair_mask] * game.pair_stake[winner];
    if (winnings > 0) ++wins;

    phase = Phase::settle;
    winning_row = 14 + winner;
    settle_race();
    phase = Phase::idle;
    ASSERT_EQ(game.capital, before + winnings);
    if (game.quit_flag == 1) ++esc_in_settle;
    if (game.quit_flag == 2) {
      ASSERT_EQ(game.capital, 0);
      ++game_overs;
    }
    if (game.quit_flag != 0) new_game = true;
  }
  platform.on_present = nullptr;

  EXPECT_EQ(failures, 0) << first_failure;
  std::printf(
      "soak: %d rounds in %d games, %d won, %d ruined, Esc %d/%d/%d, %lld screens checked\n",
      rounds, games, wins, game_overs, esc_in_betting, esc_in_race, esc_in_settle,
      presents_checked);
  // A long soak reaches every way a round ends.
  if (rounds >= 1000) {
    EXPECT_GT(wins, 0);
    EXPECT_GT(game_overs, 0);
    EXPECT_GT(esc_in_betting, 0);
    EXPECT_GT(esc_in_race, 0);
    EXPECT_GT(esc_in_settle, 0);
  }
}

}  // namespace
