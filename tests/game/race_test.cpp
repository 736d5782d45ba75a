// The race: turns, draws, finishers, the run-out and Esc, with scripted draws
// that make each racing horse advance or stay put on its turn.
#include <array>
#include <vector>

#include "game_support.hpp"

namespace {

using test::draw_for;
using test::kEsc;

// r = 0 advances every horse; r = 97 (above every form, remainder 1 by 4)
// keeps every horse where it is.
const double kGo = draw_for(0, 101);
const double kStay = draw_for(97, 101);

class Race : public test::RaceScreenGame {
 protected:
  void SetUp() override {
    RaceScreenGame::SetUp();
    for (int h = 1; h <= 5; ++h) game.horse[h].horse_form = 50;
    game.quit_flag = 0;
  }

  // Adds one step's draws: `go` lists, for each horse still racing in turn
  // order, whether it advances.
  void step(std::vector<double>& draws, std::initializer_list<bool> go) {
    for (bool g : go) draws.push_back(g ? kGo : kStay);
  }
  void steps(std::vector<double>& draws, int n, std::initializer_list<bool> go) {
    for (int i = 0; i < n; ++i) step(draws, go);
  }

  // Runs the race on the draws and checks it used exactly those.
  void run(const std::vector<double>& draws) {
    script_draws(draws);
    const auto before = console_detail::random_draw_count();
    run_race();
    EXPECT_EQ(console_detail::random_draw_count() - before, draws.size());
  }

  // Horse h's lane should show the track with its label at `position` and
  // nothing else: blanks left of the start line (grey once the horse has
  // left them), the start line, the dots, the finish line, blanks after it.
  void expect_lane(int h, int position) {
    const int row = 2 * h + 1;
    const Horse& horse = game.horse[h];
    for (int col = 1; col <= 80; ++col) {
      Cell want{32, attr_of(15, 0)};
      if (col >= position && col <= position + 2) {
        want = Cell{static_cast<std::uint8_t>(horse.horse_label[col - position]),
                    attr_of(horse.horse_colour, 0)};
      } else if (col <= 3) {
        want = Cell{32, attr_of(7, 0)};
      } else if (col == 4 || col == 76) {
        want = Cell{179, attr_of(15, 0)};
      } else if (col <= 75) {
        want = Cell{'.', attr_of(7, 0)};
      }
      EXPECT_EQ(console_screen().at(row, col), want)
          << "horse " << h << " at " << position << ", column " << col;
    }
  }
  void expect_lanes(const std::array<int, 6>& position) {
    for (int h = 1; h <= 5; ++h) expect_lane(h, position[h]);
  }
};

TEST_F(Race, HorsesTakeTheirTurnsInNumberOrder) {
  std::vector<double> draws;
  step(draws, {true, false, true, false, true});
  platform.type_at(now() + 1, {kEsc});  // taken by the second step's poll
  run(draws);
  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_EQ(game.winning_pair_mask, 0);
  expect_lanes({0, 2, 1, 2, 1, 2});
}

TEST_F(Race, AdvanceRuleForEveryDrawAndForm) {
  for (int form : {40, 50, 53, 60}) {
    for (int r = 0; r <= 100; ++r) {
      reset_track();
      game.quit_flag = 0;
      game.horse[1].horse_form = static_cast<std::int16_t>(form);
      script_draws({draw_for(r, 101), kStay, kStay, kStay, kStay});
      platform.type_at(now() + 1, {kEsc});
      run_race();
      const bool stays = r > form && r % 4 == 1;
      EXPECT_EQ(console_char_at(3, stays ? 2 : 3), '1') << "form " << form << ", r " << r;
    }
  }
}

TEST_F(Race, NoHorseFinishesBeforeTheSeventyThirdStep) {
  std::vector<double> draws;
  steps(draws, 72, {true, true, true, true, true});
  step(draws, {true, true});  // horses 1 and 2 finish; 3 to 5 take no turn
  run(draws);
  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_EQ(game.winning_pair_mask, 6);
  expect_lanes({0, 77, 77, 73, 73, 73});
}

// No finisher yet; horses 2, 3 and 5 would all reach the finish in one step:
// 2 and 3 are counted, the step ends after horse 3, horse 5 stays at 73.
TEST_F(Race, SecondFinisherEndsTheStepOnTheSpot) {
  std::vector<double> draws;
  steps(draws, 72, {false, true, true, false, true});
  step(draws, {false, true, true});
  run(draws);
  EXPECT_EQ(game.winning_pair_mask, 12);
  expect_lanes({0, 1, 77, 77, 1, 73});
}

// Horse 4 finished a step earlier; horses 1 and 3 reach the finish together:
// horse 1 is second, and no later horse moves in that step, not even 4.
TEST_F(Race, FirstFinisherTakesNoTurnAfterTheSecondIsCounted) {
  std::vector<double> draws;
  step(draws, {false, false, false, true, false});
  steps(draws, 72, {true, false, true, true, false});  // horse 4 finishes in the last
  step(draws, {true});
  run(draws);
  EXPECT_EQ(game.winning_pair_mask, 18);
  expect_lanes({0, 77, 1, 73, 77, 1});
}

// The first finisher runs on one column per step without a draw and stops at
// 77; the second gets there in the three run-out passes.
TEST_F(Race, FinishersRunOnToTheEndAndStop) {
  std::vector<double> draws;
  steps(draws, 10, {true, false, false, false, false});
  steps(draws, 63, {true, true, false, false, false});  // horse 1 finishes in step 73
  steps(draws, 9, {true, false, false, false});         // steps 74..82: horse 1 drawless
  step(draws, {true});                                  // step 83: horse 2 finishes
  int max_column_written = 0;
  platform.on_present = [&](const ScreenBuffer& s, std::int64_t) {
    for (int col = 1; col <= 80; ++col) {
      if (s.at(3, col).ch == '1') max_column_written = std::max(max_column_written, col);
    }
  };
  run(draws);
  platform.on_present = nullptr;
  EXPECT_EQ(game.winning_pair_mask, 6);
  EXPECT_EQ(max_column_written, 78);  // the label's digit: left end at 77 at most
  expect_lanes({0, 77, 77, 1, 1, 1});
}

// The run-out: three passes, one column each for the finishers, no draws.
TEST_F(Race, RunOutTakesThreePassesAndOneTickEach) {
  std::vector<double> draws;
  steps(draws, 72, {true, true, true, true, true});
  step(draws, {true, true});
  std::vector<std::int64_t> times_at_77;
  platform.on_present = [&](const ScreenBuffer& s, std::int64_t t) {
    if (s.at(5, 78).ch == '2' && times_at_77.empty()) {
      times_at_77.push_back(t);
    }
  };
  const std::int64_t start = now();
  run(draws);
  platform.on_present = nullptr;
  ASSERT_EQ(times_at_77.size(), 1u);
  // One tick per step and per pass: 72 paced steps and two run-out passes
  // lie behind the pass that shows 77.
  EXPECT_EQ(test::ticks_between(start, times_at_77[0]), 72 + 2);
}

TEST_F(Race, EscInTheFirstStepMovesNoHorse) {
  platform.type({kEsc});
  run({});
  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_EQ(game.winning_pair_mask, 0);
  expect_lanes({0, 1, 1, 1, 1, 1});
  EXPECT_EQ(console_screen().at(3, 1).attr, attr_of(2, 0));
}

TEST_F(Race, EscInTheRunOutKeepsBothFinishersAndStops) {
  std::vector<double> draws;
  steps(draws, 72, {true, true, true, true, true});
  step(draws, {true, true});
  // Esc as soon as the first run-out pass has moved both finishers to 75.
  platform.type_when(
      [](const ScreenBuffer& s) { return s.at(3, 76).ch == '1' && s.at(5, 76).ch == '2'; }, {kEsc});
  run(draws);
  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_EQ(game.winning_pair_mask, 6);
  expect_lanes({0, 75, 75, 73, 73, 73});
}

// Other keys are taken one per poll and do nothing.
TEST_F(Race, OtherKeysAreDropped) {
  std::vector<double> draws;
  steps(draws, 72, {true, true, true, true, true});
  step(draws, {true, true});
  platform.type({"a", " ", test::kPageDown, "x"});
  run(draws);
  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(game.winning_pair_mask, 6);
}

}  // namespace
