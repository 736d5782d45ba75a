// The betting round: new forms and payouts for the coming race, then the
// player's stakes, one guilder per key A..J, until Space or Enter starts the
// race or Esc leaves the game.
#include <cmath>
#include <string>
#include <vector>

#include "game/game.hpp"

namespace {

constexpr int kStakeLimit = 100;

// A whole number from 0 to n - 1, with equal chances.
int draw_below(int n) {
  return static_cast<int>(std::floor(n * random_unit()));
}

// The ten stakes, the capital and the message that fits the round so far.
void show_stakes(std::int32_t round_start_capital) {
  for (const Pair& pair : PairTable) {
    console_set_colour(15, 4);
    print_at(14 + pair.number, 22, format_using("###", game.pair_stake[pair.number]));
  }
  console_set_colour(15, 1);
  print_at(16, 64, format_using("########", game.capital));
  if (game.capital == 0) {
    show_message_box("", "  U moet starten", "     (SPATIE)");
  } else if (game.capital < round_start_capital) {
    show_message_box("  Inzetten (A-J)", "        of", " starten (SPATIE)");
  } else {
    show_message_box("", "  Geef Uw inzet", "      (A-J)");
  }
}

// What a player who cannot see the table hears when a round takes stakes,
// and after each stake: the pair, its stake and the capital left.
Text round_start_news() {
  return "Nieuwe uitbetalingen. Geef Uw inzet (A-J). Kapitaal " + std::to_string(game.capital) +
         ".";
}
Text stake_news(const Pair& pair) {
  Text sentence = Text(1, pair.key) + ", paard " + std::to_string(pair.i) + " en " +
                  std::to_string(pair.j) + ": inzet " +
                  std::to_string(game.pair_stake[pair.number]) + ". Kapitaal " +
                  std::to_string(game.capital) + ".";
  if (game.capital == 0) sentence += " U moet starten (SPATIE).";
  return sentence;
}

bool is_pair_key(const Text& key) {
  return key >= "A" && key <= "J";
}

// A key the staking loop acts on: a pair's letter in either case, Esc, Space
// or Enter.
bool is_stake_key(const Text& key) {
  return is_pair_key(text_upper(key)) || key == kKeyEsc || key == kKeySpace || key == kKeyEnter;
}

// What the staking loop offers: each pair by its letter, with its horses and
// payout ("A, paard 1 en 2, betaalt 27"), Space to start and Esc to stop.
std::vector<OfferedKey> stake_offer() {
  std::vector<OfferedKey> out;
  for (const Pair& pair : PairTable) {
    const Text letter(1, pair.key);
    const Text i = std::to_string(pair.i);
    const Text j = std::to_string(pair.j);
    const Text payout = std::to_string(game.pair_payout[pair.pair_mask]);
    out.push_back(OfferedKey{letter, letter + "  " + i + "-" + j,
                             letter + ", paard " + i + " en " + j + ", betaalt " + payout, false});
  }
  out.push_back(OfferedKey{kKeySpace, "Spatie", "Spatie, starten", false});
  const std::vector<OfferedKey> esc = esc_only_offer();
  out.insert(out.end(), esc.begin(), esc.end());
  return out;
}

}  // namespace

void show_message_box(const Text& line1, const Text& line2, const Text& line3) {
  Text lines[3] = {line1, line2, line3};
  for (Text& line : lines) {
    if (text_length(line) < 17) line += text_spaces(17 - text_length(line));
  }
  console_set_colour(0, 7);
  for (int i = 0; i < 3; ++i) print_at(21 + i, 41, lines[i]);
}

void betting_round() {
  const std::int32_t round_start_capital = game.capital;
  for (int k = 1; k <= 10; ++k) game.pair_stake[k] = 0;
  // Esc among the keys typed while the table is drawn ends the game.
  console_offer_keys(esc_only_offer());

  auto& horse = game.horse;
  horse[1].horse_form = static_cast<std::int16_t>(40 + draw_below(21));
  horse[2].horse_form = static_cast<std::int16_t>(40 + draw_below(21));
  horse[3].horse_form = 50;
  horse[4].horse_form = static_cast<std::int16_t>(100 - horse[1].horse_form);
  horse[5].horse_form = static_cast<std::int16_t>(100 - horse[2].horse_form);

  for (int row = 15; row <= 24; ++row) {
    console_set_colour(15, 4);
    print_at(row, 20, text_spaces(7));
    console_set_colour(14, 4);
    print_at(row, 28, text_spaces(7));
  }
  delay_seconds(0.1);

  for (const Pair& pair : PairTable) {
    const int s = horse[pair.i].horse_form + horse[pair.j].horse_form;
    const int lo = game.PayoutMin[s];
    const int hi = game.PayoutMax[s];
    const int payout = lo + draw_below(hi - lo + 1);
    game.pair_payout[pair.pair_mask] = static_cast<std::int16_t>(payout);
    console_set_colour(14, 4);
    print_at(14 + pair.number, 28, format_using("  ###  ", payout));
  }

  // Keys typed while the payouts were drawn are dropped; Esc among them ends
  // the game before the round has properly begun.
  if (drop_waiting_keys_until_esc()) {
    game.quit_flag = 1;
    return;
  }

  sound_tone(750, 5);
  sound_tone(500, 5);
  sound_tone(250, 5);
  game.quit_flag = 0;

  // What the screen just drawn has new, said once it shows.
  Text news = round_start_news();
  for (;;) {
    show_stakes(round_start_capital);
    if (!news.empty()) console_announce(news);
    news.clear();
    const Text key = text_upper(wait_for_accepted_key(is_stake_key, stake_offer()));
    if (key == kKeyEsc) {
      game.quit_flag = 1;
      show_message_box("", "", "");
      return;
    }
    if (key == kKeySpace || key == kKeyEnter) {
      if (game.capital < round_start_capital) {
        show_message_box("", "", "");
        console_announce("De race begint.");
        return;
      }
      key_beep();
      continue;
    }
    const int k = text_code(key) - 64;
    if (game.pair_stake[k] < kStakeLimit && game.capital > 0) {
      sound_tone(500, 0.2);
      ++game.pair_stake[k];
      --game.capital;
      news = stake_news(PairTable[static_cast<std::size_t>(k - 1)]);
    } else {
      key_beep();
    }
  }
}
