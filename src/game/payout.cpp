// The result and payout: the winning pair's row flashes, the winnings are
// counted into the capital step by step, and a spent capital ends the game.
#include "game/game.hpp"

namespace {

// The four cells of a pair-table row that the payout reprints, by their
// first column and width; TOETS and INZET take the first colour, KOPPEL and
// UITBET. the second.
struct RowCell {
  int col;
  int width;
  bool second_colour;
};
constexpr RowCell kRowCells[] = {{2, 5, false}, {8, 11, true}, {20, 7, false}, {28, 7, true}};

// The winning row's four cells as captured from the screen, in colours c1
// and c2, all on red.
void print_cells(int row, const Text& row_text, int c1, int c2) {
  for (const RowCell& cell : kRowCells) {
    console_set_colour(cell.second_colour ? c2 : c1, 4);
    print_at(row, cell.col, text_mid(row_text, cell.col, cell.width));
  }
}

void print_normal(int row, const Text& row_text) {
  print_cells(row, row_text, 15, 14);
}
void print_blinking(int row, const Text& row_text) {
  print_cells(row, row_text, 31, 30);
}

// Counts the winnings into the capital: single guilders first, then tens once
// 30 have been paid, hundreds once 300 have been paid, each step no larger
// than what is still to come.
void pay_out(int winnings) {
  int k = 1;
  while (k <= winnings) {
    const int rest = winnings - k + 1;
    if (k >= 300 && rest % 100 == 0) {
      game.capital += 100;
      k += 100;
      sound_tone(3000, 0.2);
    } else if (k >= 30 && rest % 10 == 0) {
      game.capital += 10;
      k += 10;
      sound_tone(2000, 0.2);
    } else {
      game.capital += 1;
      k += 1;
      sound_tone(1000, 0.2);
    }
    console_set_colour(15, 1);
    print_at(16, 64, format_using("########", game.capital));
    delay_seconds(0.1);
  }
}

void game_over() {
  console_offer_keys({});
  music_play("MB ML O1 gfedc");
  show_message_box("", "  Uw geld is op", "");
  console_announce("Uw geld is op.");
  drop_waiting_keys();
  delay_seconds(2);
  console_set_colour(31, 0);
  const Text prompt = "Druk op een toets";
  print_at(25, 1, prompt);
  console_announce(prompt + ".");
  wait_for_accepted_key([](const Text&) { return true; }, any_key_offer(prompt));
  game.quit_flag = 2;
}

}  // namespace

void settle_race() {
  int winning_pair = 0;
  for (const Pair& pair : PairTable) {
    if (pair.pair_mask == game.winning_pair_mask) {
      winning_pair = pair.number;
      break;
    }
  }
  const int row = 14 + winning_pair;

  Text row_text;
  for (int col = 1; col <= 35; ++col) row_text += text_char(console_char_at(row, col));

  const bool staked = game.pair_stake[winning_pair] > 0;
  for (int flash = 0; flash < 15; ++flash) {
    if (staked) {
      sound_tone(700, 0.3);
      sound_tone(1000, 0.3);
    } else {
      sound_tone(200, 0.3);
      sound_tone(300, 0.3);
    }
    console_set_colour(15, 4);
    print_at(row, 1, kPairRowFrame);
    delay_seconds(0.07);
    print_normal(row, row_text);
    delay_seconds(0.07);
  }
  print_blinking(row, row_text);
  delay_seconds(0.3);

  const int winnings = game.pair_payout[game.winning_pair_mask] * game.pair_stake[winning_pair];
  pay_out(winnings);
  // The finishing pair and the payout, for a player who cannot see the row
  // flash or the capital count up.
  const Pair& pair = PairTable[winning_pair - 1];
  console_announce("Paard " + std::to_string(pair.i) + " en " + std::to_string(pair.j) +
                   " winnen (" + Text(1, pair.key) + "), betaalt " +
                   std::to_string(game.pair_payout[game.winning_pair_mask]) + ". Uw winst " +
                   std::to_string(winnings) + ". Kapitaal " + std::to_string(game.capital) + ".");
  delay_seconds(3);
  print_normal(row, row_text);

  if (drop_waiting_keys_until_esc()) {
    game.quit_flag = 1;
    return;
  }
  if (game.capital == 0) game_over();
}
