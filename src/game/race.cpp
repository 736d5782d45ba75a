// The race: the five horses move one column at a time, one step per clock
// tick, until two of them have reached the finish line; those two run on to
// the end of the track and the others stand still.
#include <array>
#include <cmath>

#include "game/game.hpp"

namespace {

// Columns of the left end of a label.
constexpr int kFinishPosition = 74;  // the label's right end on the finish line
constexpr int kEndPosition = 77;     // where a finisher stops, clear of column 80
constexpr int kRunOutPasses = 3;

// The column of the left end of each horse's label, by horse number; lives
// for one race.
std::array<std::int16_t, 6> horse_position{};

int lane_row(int h) {
  return 2 * h + 1;
}

// The finishers' mask rises by one bit per horse counted.
void count_finisher(int h, int& finished_count) {
  ++finished_count;
  game.winning_pair_mask = static_cast<std::int16_t>(game.winning_pair_mask + (1 << h));
}

// A racing horse's turn: advances unless the draw is above its form and
// leaves remainder 1 by 4. Returns true when the race has its two finishers.
bool racing_turn(int h, int& finished_count) {
  const int r = static_cast<int>(std::floor(101 * random_unit()));
  if (game.horse[h].horse_form < r && r % 4 == 1) return false;
  move_horse(h);
  if (horse_position[h] == kFinishPosition) count_finisher(h, finished_count);
  return finished_count == 2;
}

}  // namespace

void move_horse(int h) {
  const int p = horse_position[h];
  const int row = lane_row(h);
  if (p == 4 || p == 76) {
    console_set_colour(15, 0);
    print_at(row, p, "\xB3");  // │, the start or finish line
  } else {
    console_set_colour(7, 0);
    print_at(row, p, p >= 5 && p <= 75 ? "." : " ");
  }
  horse_position[h] = static_cast<std::int16_t>(p + 1);
  console_set_colour(game.horse[h].horse_colour, 0);
  print_at(row, p + 1, game.horse[h].horse_label);
}

void run_race() {
  // Esc stops the race at any moment, and the payout after it.
  console_offer_keys(esc_only_offer());
  game.winning_pair_mask = 0;
  for (int h = 1; h <= 5; ++h) horse_position[h] = 1;
  int finished_count = 0;

  bool two_finished = false;
  while (!two_finished) {
    if (key_poll() == kKeyEsc) {
      game.quit_flag = 1;
      return;
    }
    for (int h = 1; h <= 5 && !two_finished; ++h) {
      if (horse_position[h] < kFinishPosition) {
        two_finished = racing_turn(h, finished_count);
      } else if (horse_position[h] < kEndPosition) {
        move_horse(h);
      }
    }
    if (!two_finished) delay_seconds(0.07);
  }

  for (int pass = 0; pass < kRunOutPasses; ++pass) {
    for (int h = 1; h <= 5; ++h) {
      if (key_poll() == kKeyEsc) {
        game.quit_flag = 1;
        return;
      }
      if (horse_position[h] >= kFinishPosition && horse_position[h] < kEndPosition) move_horse(h);
    }
    delay_seconds(0.07);
  }
}
