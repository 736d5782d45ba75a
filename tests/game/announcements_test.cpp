// What the game announces for a player who cannot see the screen: each
// stake with the capital left, the start of the race, the finishing pair
// with its payout and the capital after it, and the end of the money; each
// after the present of the screen it describes.
#include <string>
#include <vector>

#include "game_support.hpp"

namespace {

using test::kSpace;

struct Said {
  Text sentence;
  Text capital_shown;  // the capital's figure on the screen when it was said
};

class Announcements : public test::RaceScreenGame {
 protected:
  void SetUp() override {
    RaceScreenGame::SetUp();
    // Each sentence is recorded; the next key of `script` is typed on it,
    // as by a player who listens before the next key.
    platform.on_announce = [this](const Text& sentence, std::int64_t now) {
      said.push_back(Said{sentence, platform.row_text(16, 64, 71)});
      if (said.size() <= script.size()) platform.type_at(now, script[said.size() - 1]);
    };
  }
  void TearDown() override { platform.on_announce = nullptr; }
  std::vector<std::vector<Text>> script;
  std::vector<Said> said;
};

TEST_F(Announcements, EachStakeSaysThePairItsStakeAndTheCapital) {
  game.capital = 3;
  script_draws(std::vector<double>(12, 0.5));
  // B is refused once the money is spent: it beeps and says nothing.
  script = {{"a"}, {"A"}, {"c"}, {"b", kSpace}};
  betting_round();
  delay_seconds(0.1);  // the race's first frame shows
  const std::vector<Text> want = {
      "Nieuwe uitbetalingen. Geef Uw inzet (A-J). Kapitaal 3.",
      "A, paard 1 en 2: inzet 1. Kapitaal 2.",
      "A, paard 1 en 2: inzet 2. Kapitaal 1.",
      "C, paard 1 en 4: inzet 1. Kapitaal 0. U moet starten (SPATIE).",
      "De race begint.",
  };
  ASSERT_EQ(said.size(), want.size()) << said.back().sentence;
  const char* capitals[] = {"       3", "       2", "       1", "       0", "       0"};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(said[i].sentence, want[i]);
    EXPECT_EQ(said[i].capital_shown, capitals[i])
        << "said before its screen was shown: " << want[i];
  }
}

TEST_F(Announcements, AfterTheRaceTheFinishingPairItsPayoutAndTheCapital) {
  struct Case {
    int winner, stake, payout, capital;
    Text sentence;
  };
  const Case cases[] = {
      {5, 2, 14, 10, "Paard 2 en 3 winnen (E), betaalt 14. Uw winst 28. Kapitaal 38."},
      {10, 0, 7, 4, "Paard 4 en 5 winnen (J), betaalt 7. Uw winst 0. Kapitaal 4."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    said.clear();
    draw_race_screen();
    reset_track();
    for (const Pair& p : PairTable) {
      game.pair_stake[p.number] = static_cast<std::int16_t>(p.number == c.winner ? c.stake : 0);
      game.pair_payout[p.pair_mask] =
          static_cast<std::int16_t>(p.number == c.winner ? c.payout : 3);
    }
    game.winning_pair_mask = static_cast<std::int16_t>(PairTable[c.winner - 1].pair_mask);
    game.capital = c.capital;
    game.quit_flag = 0;
    console_locate(16, 64);
    console_print(format_using("########", game.capital));
    settle_race();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].sentence, c.sentence);
    EXPECT_EQ(said[0].capital_shown, format_using("########", game.capital));
  }
}

TEST_F(Announcements, TheEndOfTheMoneyIsSaid) {
  draw_race_screen();
  reset_track();
  for (const Pair& p : PairTable) {
    game.pair_stake[p.number] = 0;
    game.pair_payout[p.pair_mask] = 5;
  }
  game.winning_pair_mask = static_cast<std::int16_t>(PairTable[0].pair_mask);
  game.capital = 0;
  game.quit_flag = 0;
  platform.type_when_shown(25, 1, "Druk op een toets", {kSpace});
  settle_race();
  std::vector<Text> sentences;
  for (const Said& s : said) sentences.push_back(s.sentence);
  EXPECT_EQ(sentences,
            (std::vector<Text>{"Paard 1 en 2 winnen (A), betaalt 5. Uw winst 0. Kapitaal 0.",
                               "Uw geld is op.", "Druk op een toets."}));
  EXPECT_EQ(game.quit_flag, 2);
}

}  // namespace
