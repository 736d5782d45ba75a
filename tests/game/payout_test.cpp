// The result and payout: the flashing row and its tones, the count of the
// winnings into the capital, the restored row, the keys typed meanwhile and
// the end of a game when the capital is spent.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game_support.hpp"

namespace {

using test::kEsc;
using test::kSecond;
using test::ticks_between;
using test::tone;
using test::tones_since;
using ToneEntry = console_detail::ToneEntry;

class Payout : public test::RaceScreenGame {
 protected:
  // A finished round: the stakes and payouts in the pair table as the
  // betting round leaves them, and the race's winning pair.
  void set_round(int winning_pair, int stake, int payout, int other_stake = 0) {
    for (const Pair& p : PairTable) {
      game.pair_stake[p.number] = static_cast<std::int16_t>(p.number == winning_pair ? stake : 0);
      game.pair_payout[p.pair_mask] =
          static_cast<std::int16_t>(p.number == winning_pair ? payout : 5);
    }
    if (other_stake > 0)
      game.pair_stake[winning_pair == 1 ? 2 : 1] = static_cast<std::int16_t>(other_stake);
    for (const Pair& p : PairTable) {
      console_set_colour(15, 4);
      console_locate(14 + p.number, 22);
      console_print(format_using("###", game.pair_stake[p.number]));
      console_set_colour(14, 4);
      console_locate(14 + p.number, 28);
      console_print(format_using("  ###  ", game.pair_payout[p.pair_mask]));
    }
    game.winning_pair_mask = static_cast<std::int16_t>(PairTable[winning_pair - 1].pair_mask);
    game.quit_flag = 0;
  }
  static std::vector<Cell> row_cells(int row) {
    std::vector<Cell> cells;
    for (int col = 1; col <= 35; ++col) cells.push_back(console_screen().at(row, col));
    return cells;
  }
  static Text figure(long long capital) { return format_using("########", capital); }
};

// The increments of the count, as runs of (how many, size).
using Runs = std::vector<std::pair<int, int>>;

Runs count_runs(const std::vector<ToneEntry>& tones) {
  Runs runs;
  for (const ToneEntry& t : tones) {
    if (t.sound_units != 6) continue;  // the count's tones are 0.2 ticks long
    const int size = t == tone(1000, 6)   ? 1
                     : t == tone(2000, 6) ? 10
                     : t == tone(3000, 6) ? 100
                                          : -1;
    if (runs.empty() || runs.back().second != size) runs.push_back({0, size});
    ++runs.back().first;
  }
  return runs;
}

struct IncrementCase {
  int winnings, payout, stake;
  Runs runs;
};

const IncrementCase kIncrementCases[] = {
    {8, 8, 1, {{8, 1}}},
    {45, 15, 3, {{35, 1}, {1, 10}}},
    {100, 10, 10, {{30, 1}, {7, 10}}},
    {299, 13, 23, {{29, 1}, {27, 10}}},
    {1000, 200, 5, {{30, 1}, {27, 10}, {7, 100}}},
    {20000, 200, 100, {{30, 1}, {27, 10}, {197, 100}}},
};

TEST_F(Payout, WinningsAreCountedInIncrements) {
  for (const IncrementCase& c : kIncrementCases) {
    SCOPED_TRACE(testing::Message() << "winnings " << c.winnings);
    draw_race_screen();
    reset_track();
    set_round(5, c.stake, c.payout);
    game.capital = 7;
    std::vector<Text> figures;
    platform.on_present = [&](const ScreenBuffer&, std::int64_t) {
      const Text shown = platform.row_text(16, 64, 71);
      if (figures.empty() || figures.back() != shown) figures.push_back(shown);
    };
    const std::size_t log_start = console_detail::tone_log().size();
    settle_race();
    platform.on_present = nullptr;

    EXPECT_EQ(game.quit_flag, 0);
    EXPECT_EQ(game.capital, 7 + c.winnings);
    const auto tones = tones_since(log_start);
    const Runs runs = count_runs(tones);
    EXPECT_EQ(runs, c.runs);
    // Every increment is shown before the next: the figures run through the
    // capital after each increment, in order.
    std::vector<Text> want = {figure(0)};
    long long capital = 7;
    for (const auto& [n, size] : c.runs) {
      for (int i = 0; i < n; ++i) want.push_back(figure(capital += size));
    }
    EXPECT_EQ(figures, want);
    EXPECT_EQ(row_text(16, 64, 71), figure(7 + c.winnings));
    EXPECT_EQ(attr_at(16, 64), attr_of(15, 1));
  }
}

struct FlashCase {
  int stake;
  int low, high;  // the tone pair of every flash
};

TEST_F(Payout, FlashTonesAreHighWithAStakeAndLowWithout) {
  for (const FlashCase& c : {FlashCase{3, 700, 1000}, FlashCase{0, 200, 300}}) {
    SCOPED_TRACE(testing::Message() << "stake " << c.stake);
    set_round(7, c.stake, 10, 4);
    game.capital = 50;
    const std::size_t log_start = console_detail::tone_log().size();
    settle_race();
    const auto tones = tones_since(log_start);
    ASSERT_GE(tones.size(), 30u);
    for (int i = 0; i < 30; i += 2) {
      EXPECT_EQ(tones[i], tone(c.low, 10)) << i;
      EXPECT_EQ(tones[i + 1], tone(c.high, 10)) << i;
    }
    // The flash, then with a stake of 3 at 10 per guilder 30 single steps.
    EXPECT_EQ(tones.size(), c.stake > 0 ? 60u : 30u);
    EXPECT_EQ(game.capital, 50 + c.stake * 10);
  }
}

// Nothing on the winning pair: no count, the figure stays as it was, and the
// row blinks for 0.3 s plus the 3 s hold before it stands still again.
TEST_F(Payout, NothingStakedOnTheWinnerLeavesTheFigureAlone) {
  set_round(2, 0, 40, 10);
  game.capital = 90;
  console_set_colour(15, 1);
  console_locate(16, 64);
  console_print(figure(4242));
  std::int64_t blink_from = 0, blink_to = 0;
  platform.on_present = [&](const ScreenBuffer& s, std::int64_t t) {
    const bool blinking = attr_blink(s.at(16, 4).attr);
    if (blinking && blink_from == 0) blink_from = t;
    if (!blinking && blink_from != 0 && blink_to == 0) blink_to = t;
  };
  settle_race();
  platform.on_present = nullptr;
  EXPECT_EQ(game.capital, 90);
  EXPECT_EQ(row_text(16, 64, 71), figure(4242));
  EXPECT_EQ(ticks_between(blink_from, blink_to), 5 + 55);
}

// The row flashes: blank cells, then the cells again, then blinking; the
// row the payout restores is the one captured, characters and colours.
TEST_F(Payout, RowFlashesBlinksAndIsRestored) {
  for (const Pair& p : PairTable) {
    SCOPED_TRACE(testing::Message() << "pair " << p.key);
    set_round(p.number, 2, 9);
    game.capital = 1;
    const int row = 14 + p.number;
    const std::vector<Cell> before = row_cells(row);
    int blank_presents = 0, blinking_presents = 0, other_rows_touched = 0;
    const ScreenBuffer screen_before = console_screen();
    platform.on_present = [&](const ScreenBuffer& s, std::int64_t) {
      Text text;
      for (int col = 1; col <= 35; ++col) text += static_cast<char>(s.at(row, col).ch);
      if (text == "|     |           |       |       |") ++blank_presents;
      if (s.at(row, 4).attr == attr_of(31, 4) && s.at(row, 10).attr == attr_of(30, 4) &&
          s.at(row, 22).attr == attr_of(31, 4) && s.at(row, 30).attr == attr_of(30, 4)) {
        ++blinking_presents;
      }
      for (int r = 14; r <= 24; ++r) {
        for (int col = 1; col <= 35; ++col) {
          if (r != row && s.at(r, col) != screen_before.at(r, col)) ++other_rows_touched;
        }
      }
    };
    settle_race();
    platform.on_present = nullptr;
    EXPECT_EQ(blank_presents, 15);
    EXPECT_GT(blinking_presents, 0);
    EXPECT_EQ(other_rows_touched, 0);
    EXPECT_EQ(row_cells(row), before);
    EXPECT_EQ(game.capital, 19);
  }
}

TEST_F(Payout, KeysTypedMeanwhileAreDroppedSilently) {
  set_round(3, 1, 8);
  game.capital = 10;
  platform.type_at(now() + kSecond, {"x", " ", test::kF1});
  const std::size_t log_start = console_detail::tone_log().size();
  settle_race();
  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(test::count_of(tones_since(log_start), test::kBeep), 0u);
}

// Esc among the waiting keys ends the game; with a spent capital no tune
// and no message follow.
TEST_F(Payout, EscAmongWaitingKeysEndsTheGameWithoutGameOver) {
  set_round(4, 0, 8, 100);
  game.capital = 0;
  show_message_box("", "", "");
  platform.type_at(now() + kSecond, {"x", kEsc, "y"});
  const std::size_t log_start = console_detail::tone_log().size();
  settle_race();
  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_EQ(tones_since(log_start).size(), 30u);  // the flash only: no tune
  EXPECT_EQ(row_text(22, 41, 57), Text(17, ' '));
  EXPECT_EQ(row_text(25), Text(80, ' '));
  EXPECT_EQ(key_poll(), "y");  // it returned at once
}

// Esc pressed while the winning row flashes waits in the buffer: the call
// still counts the winnings, blinks and holds the row, and returns only after
// the hold with the row standing still.
TEST_F(Payout, EscDuringTheFlashReturnsAfterTheHoldWithTheRowStill) {
  set_round(8, 1, 8);
  game.capital = 0;
  const int row = 22;
  const std::vector<Cell> before = row_cells(row);
  std::int64_t esc_at = 0;
  platform.type_when(
      [&](const ScreenBuffer& s) {
        if (s.at(row, 4).ch != ' ') return false;  // the flash's blank cells
        esc_at = platform.now_ns();
        return true;
      },
      {kEsc});
  const std::int64_t start = now();
  settle_race();
  const std::int64_t end = now();

  ASSERT_NE(esc_at, 0);
  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_EQ(game.capital, 8);  // counted in full
  // 15 flashes of two 0.07 s pauses (1 tick each), 0.3 s of blinking
  // (5 ticks), 8 steps of the count (2 ticks each) and the 3 s hold (55 ticks).
  EXPECT_GE(ticks_between(start, end), 30 + 5 + 8 * 2 + 55);
  EXPECT_LT(ticks_between(start, esc_at), 30);  // the Esc came during the flash
  for (int col = 1; col <= 35; ++col) {
    EXPECT_FALSE(attr_blink(console_screen().at(row, col).attr)) << "column " << col;
  }
  EXPECT_EQ(row_cells(row), before);
  EXPECT_EQ(row_text(25), Text(80, ' '));  // no game over
}

class GameOver : public Payout {
 protected:
  void SetUp() override {
    Payout::SetUp();
    set_round(6, 0, 20, 100);
    game.capital = 0;
    platform.on_present = [this](const ScreenBuffer& s, std::int64_t t) {
      if (message_at == 0 && s.at(22, 43).ch == 'U') message_at = t;
      if (prompt_at == 0 && s.at(25, 1).ch == 'D') prompt_at = t;
    };
  }
  void TearDown() override { platform.on_present = nullptr; }
  std::int64_t message_at = 0;
  std::int64_t prompt_at = 0;
};

TEST_F(GameOver, TuneMessageAndBlinkingPromptTwoSecondsLater) {
  platform.type_when_shown(25, 1, "Druk op een toets", {"q"});
  const std::size_t log_start = console_detail::tone_log().size();
  settle_race();

  EXPECT_EQ(game.quit_flag, 2);
  const auto tones = tones_since(log_start);
  const std::vector<ToneEntry> tune = {
      {6026, 291, 0}, {6779, 291, 0}, {7231, 291, 0}, {8035, 291, 0}, {9039, 291, 0}};
  ASSERT_EQ(tones.size(), 35u);
  EXPECT_EQ(std::vector<ToneEntry>(tones.begin() + 30, tones.end()), tune);
  EXPECT_EQ(row_text(21, 41, 57), Text(17, ' '));
  EXPECT_EQ(row_text(22, 41, 57), "  Uw geld is op  ");
  EXPECT_EQ(row_text(23, 41, 57), Text(17, ' '));
  EXPECT_EQ(attr_at(22, 43), attr_of(0, 7));
  EXPECT_EQ(row_text(25, 1, 17), "Druk op een toets");
  EXPECT_EQ(row_text(25, 18), Text(63, ' '));
  for (int col = 1; col <= 17; ++col) EXPECT_EQ(attr_at(25, col), attr_of(31, 0));
  ASSERT_NE(message_at, 0);
  ASSERT_NE(prompt_at, 0);
  EXPECT_EQ(ticks_between(message_at, prompt_at), 36);
  EXPECT_FALSE(key_waiting());
}

// The pause behind "Uw geld is op" offers no key; the prompt offers one key
// that stands for any, named by the prompt.
TEST_F(GameOver, OffersNothingDuringThePauseAndAnyKeyAtThePrompt) {
  console_offer_keys(esc_only_offer());
  std::vector<std::pair<std::vector<OfferedKey>, bool>> heard;  // with the prompt shown or not
  platform.on_offer = [&](const std::vector<OfferedKey>& keys, std::int64_t) {
    heard.emplace_back(keys, platform.screen().at(25, 1).ch == 'D');
  };
  platform.type_when_shown(25, 1, "Druk op een toets", {"q"});
  settle_race();
  platform.on_offer = nullptr;

  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].first, esc_only_offer());  // the flash and the count
  EXPECT_TRUE(heard[1].first.empty());
  EXPECT_FALSE(heard[1].second);
  ASSERT_EQ(heard[2].first.size(), 1u);
  EXPECT_TRUE(heard[2].second);
  EXPECT_TRUE(heard[2].first[0].any_key);
  EXPECT_EQ(heard[2].first[0].key, " ");
  EXPECT_EQ(heard[2].first[0].label, "Druk op een toets");
}

// A key pressed during the pause is kept and ends the wait at once.
TEST_F(GameOver, KeyDuringThePauseEndsTheWaitWhenThePromptShows) {
  std::int64_t pause_key_at = 0;
  platform.type_when(
      [&](const ScreenBuffer& s) {
        if (s.at(22, 43).ch != 'U') return false;
        pause_key_at = now() + kSecond;
        platform.type_at(pause_key_at, {"q"});
        return true;
      },
      {});
  settle_race();
  EXPECT_EQ(game.quit_flag, 2);
  EXPECT_EQ(row_text(25, 1, 17), "Druk op een toets");
  ASSERT_NE(message_at, 0);
  EXPECT_EQ(ticks_between(message_at, now()), 36);
  EXPECT_GT(now(), pause_key_at);
}

}  // namespace
