// The betting round: forms, payouts and their cells, the opening tones, and
// staking with its refusals and messages.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game_support.hpp"

namespace {

using test::draw_for;
using test::kBeep;
using test::kClick;
using test::kEnter;
using test::kEsc;
using test::kSecond;
using test::kSpace;
using test::tone;
using test::tones_since;

class Betting : public test::RaceScreenGame {
 protected:
  void SetUp() override {
    RaceScreenGame::SetUp();
    game.capital = 100;
  }
  // Forms of horses 1 and 2, then one draw u for all ten payouts.
  void script_round(int form1, int form2, double payout_draw = 0.5) {
    std::vector<double> draws = {draw_for(form1 - 40, 21), draw_for(form2 - 40, 21)};
    draws.insert(draws.end(), 10, payout_draw);
    script_draws(draws);
  }
  // Keys once the first prompt of the round shows, then the round runs.
  // The keys typed one by one once the round asks for stakes.
  void play(const std::vector<Text>& keys) {
    platform.type_when_shown(22, 41, "  Geef Uw inzet", keys, platform::Headless::Pace::kOneByOne);
    betting_round();
  }
  static std::vector<Text> box() {
    return {row_text(21, 41, 57), row_text(22, 41, 57), row_text(23, 41, 57)};
  }
  static Text padded(const Text& s) { return s + Text(17 - s.size(), ' '); }
  static std::vector<Text> blank_box() { return {padded(""), padded(""), padded("")}; }
  // A payout as its UITBET. cell shows it: two blanks, three digits, two blanks.
  static Text payout_cell(int payout) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "  %3d  ", payout);
    return cell;
  }
};

struct PayoutCase {
  int form1, form2;
  double draw;
  int payout[11];  // by pair number A..J
};

// The payouts of all ten pairs for a few form draws and payout draws; A and
// J at the ends of the table, C and G always at combined form 100.
const PayoutCase kPayoutCases[] = {
    {40, 40, 0.0, {0, 200, 30, 8, 8, 30, 8, 8, 4, 4, 2}},
    {40, 40, 0.999999, {0, 200, 80, 12, 12, 80, 12, 12, 5, 5, 3}},
    {60, 60, 0.0, {0, 2, 4, 8, 8, 4, 8, 8, 30, 30, 200}},
    {60, 60, 0.999999, {0, 3, 5, 12, 12, 5, 12, 12, 80, 80, 200}},
    {47, 53, 0.5, {0, 10, 13, 10, 23, 7, 5, 10, 7, 13, 10}},
    {51, 40, 0.0, {0, 20, 8, 8, 3, 30, 30, 8, 8, 4, 4}},
};

TEST_F(Betting, FormsAndPayoutsForScriptedDraws) {
  for (const PayoutCase& c : kPayoutCases) {
    SCOPED_TRACE(testing::Message()
                 << "forms " << c.form1 << ", " << c.form2 << ", draw " << c.draw);
    game.capital = 100;
    const auto draws_before = console_detail::random_draw_count();
    script_round(c.form1, c.form2, c.draw);
    platform.type_at(now() + kSecond, {kEsc});
    betting_round();

    EXPECT_EQ(console_detail::random_draw_count() - draws_before, 12u);
    const int forms[6] = {0, c.form1, c.form2, 50, 100 - c.form1, 100 - c.form2};
    for (int h = 1; h <= 5; ++h) EXPECT_EQ(game.horse[h].horse_form, forms[h]) << "horse " << h;
    for (const Pair& p : PairTable) {
      EXPECT_EQ(game.pair_payout[p.pair_mask], c.payout[p.number]) << "pair " << p.key;
      EXPECT_EQ(row_text(14 + p.number, 28, 34), payout_cell(c.payout[p.number]))
          << "pair " << p.key;
      EXPECT_EQ(attr_at(14 + p.number, 31), attr_of(14, 4));
    }
  }
}

// The payout range of every combined form 80..120, through pair A (horses 1
// and 2, so its combined form is the sum of the two drawn forms): the lowest
// payout draw gives the range's minimum, the highest its maximum.
struct RangeRow {
  int form, min, max;
};
const RangeRow kPayoutRanges[] = {
    {80, 200, 200}, {81, 200, 200}, {82, 100, 200}, {83, 100, 200}, {84, 50, 150}, {85, 50, 150},
    {86, 40, 100},  {87, 40, 100},  {88, 40, 100},  {89, 30, 80},   {90, 30, 80},  {91, 20, 50},
    {92, 20, 50},   {93, 20, 50},   {94, 15, 30},   {95, 15, 30},   {96, 15, 30},  {97, 10, 15},
    {98, 10, 15},   {99, 8, 12},    {100, 8, 12},   {101, 8, 9},    {102, 7, 8},   {103, 6, 7},
    {104, 6, 7},    {105, 5, 6},    {106, 4, 5},    {107, 4, 5},    {108, 4, 5},   {109, 4, 5},
    {110, 4, 5},    {111, 3, 4},    {112, 3, 4},    {113, 3, 4},    {114, 3, 4},   {115, 3, 4},
    {116, 2, 3},    {117, 2, 3},    {118, 2, 3},    {119, 2, 3},    {120, 2, 3},
};
static_assert(std::size(kPayoutRanges) == 41);

TEST_F(Betting, PairAPaysTheRangeOfItsCombinedForm) {
  for (const RangeRow& r : kPayoutRanges) {
    // Horse 1 as strong as the form allows, horse 2 the rest.
    const int form1 = std::min(60, r.form - 40);
    const int form2 = r.form - form1;
    for (const auto& [draw, want] : {std::pair{0.0, r.min}, std::pair{0.999999, r.max}}) {
      SCOPED_TRACE(testing::Message() << "combined form " << r.form << ", draw " << draw);
      script_round(form1, form2, draw);
      platform.type_at(now() + kSecond, {kEsc});
      betting_round();
      ASSERT_EQ(game.horse[1].horse_form + game.horse[2].horse_form, r.form);
      EXPECT_EQ(game.pair_payout[6], want);
      EXPECT_EQ(row_text(15, 28, 34), payout_cell(want));
    }
  }
}

TEST_F(Betting, CandGStayWithinEightToTwelveForEveryForm) {
  for (int form1 : {40, 49, 60}) {
    for (int form2 : {40, 55, 60}) {
      for (double u : {0.0, 0.999999}) {
        script_round(form1, form2, u);
        platform.type_at(now() + kSecond, {kEsc});
        betting_round();
        EXPECT_EQ(game.pair_payout[18], u == 0.0 ? 8 : 12);
        EXPECT_EQ(game.pair_payout[36], u == 0.0 ? 8 : 12);
      }
    }
  }
}

TEST_F(Betting, OpeningTonesThenStakesCapitalAndPrompt) {
  game.quit_flag = 2;  // left by a previous game
  const std::size_t log_start = console_detail::tone_log().size();
  // The previous round's figures, which the round blanks.
  console_set_colour(15, 4);
  console_locate(15, 20);
  console_print("  77   ");
  script_round(50, 50);
  std::vector<Text> shown_box;
  int quit_flag_at_prompt = -1;
  platform.type_when(
      [&](const ScreenBuffer& s) {
        if (s.at(22, 43).ch != 'G') return false;
        quit_flag_at_prompt = game.quit_flag;
        shown_box = box();
        return true;
      },
      {kEsc});
  betting_round();

  EXPECT_EQ(quit_flag_at_prompt, 0);
  EXPECT_EQ(shown_box,
            (std::vector<Text>{padded(""), padded("  Geef Uw inzet"), padded("      (A-J)")}));
  const auto tones = tones_since(log_start);
  ASSERT_GE(tones.size(), 3u);
  EXPECT_EQ(tones[0], tone(750, 160));
  EXPECT_EQ(tones[1], tone(500, 160));
  EXPECT_EQ(tones[2], tone(250, 160));
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(row_text(14 + k, 20, 26), "    0  ") << k;
  EXPECT_EQ(row_text(16, 64, 71), "     100");
  EXPECT_EQ(attr_at(16, 64), attr_of(15, 1));
}

TEST_F(Betting, LowerCaseStakesLikeUpperCase) {
  const std::size_t log_start = console_detail::tone_log().size();
  script_round(50, 50);
  play({"a", "A", "j", "J", "e", kEsc});

  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_EQ(game.pair_stake[1], 2);
  EXPECT_EQ(game.pair_stake[10], 2);
  EXPECT_EQ(game.pair_stake[5], 1);
  EXPECT_EQ(game.capital, 95);
  EXPECT_EQ(row_text(15, 20, 26), "    2  ");
  EXPECT_EQ(row_text(24, 20, 26), "    2  ");
  EXPECT_EQ(row_text(19, 20, 26), "    1  ");
  EXPECT_EQ(row_text(16, 64, 71), "      95");
  const auto tones = tones_since(log_start);
  EXPECT_EQ(test::count_of(tones, kClick), 5u);
  EXPECT_EQ(test::count_of(tones, kBeep), 0u);
  EXPECT_EQ(box(), blank_box());  // Esc blanks the message box
}

TEST_F(Betting, TheHundredAndFirstStakeOnAPairBeepsAndChangesNothing) {
  game.capital = 150;
  const std::size_t log_start = console_detail::tone_log().size();
  script_round(50, 50);
  std::vector<Text> keys(101, "c");
  keys.push_back(kSpace);
  play(keys);

  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_EQ(game.pair_stake[3], 100);
  EXPECT_EQ(game.capital, 50);
  EXPECT_EQ(row_text(17, 20, 26), "  100  ");
  const auto tones = tones_since(log_start);
  EXPECT_EQ(test::count_of(tones, kClick), 100u);
  EXPECT_EQ(test::count_of(tones, kBeep), 1u);
  EXPECT_EQ(tones.back(), kBeep);
}

// Each message in turn, one key at a time: nothing staked, something staked,
// the last guilder staked (letters refused), and blank once the race starts.
TEST_F(Betting, MessagesFollowTheStakes) {
  game.capital = 2;
  const std::size_t log_start = console_detail::tone_log().size();
  script_round(50, 50);
  std::vector<std::vector<Text>> seen;
  platform.on_present = [&](const ScreenBuffer&, std::int64_t) {
    if (seen.empty() || seen.back() != box()) seen.push_back(box());
  };
  platform.type_when_shown(22, 41, "  Geef Uw inzet", {"a"});
  platform.type_when_shown(21, 41, "  Inzetten (A-J)", {"b"});
  platform.type_when_shown(22, 41, "  U moet starten", {"c", kEnter});
  betting_round();
  console_present();
  platform.on_present = nullptr;

  const std::vector<std::vector<Text>> want = {
      blank_box(),
      {padded(""), padded("  Geef Uw inzet"), padded("      (A-J)")},
      {padded("  Inzetten (A-J)"), padded("        of"), padded(" starten (SPATIE)")},
      {padded(""), padded("  U moet starten"), padded("     (SPATIE)")},
      blank_box(),
  };
  EXPECT_EQ(seen, want);
  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_EQ(game.capital, 0);
  EXPECT_EQ(game.pair_stake[1], 1);
  EXPECT_EQ(game.pair_stake[2], 1);
  EXPECT_EQ(game.pair_stake[3], 0);
  EXPECT_EQ(test::count_of(tones_since(log_start), kBeep), 1u);  // the "c"
}

TEST_F(Betting, SpaceOrEnterBeforeAnyStakeBeepsAndKeepsThePrompt) {
  for (const Text& start : {kSpace, kEnter}) {
    game.capital = 100;
    const std::size_t log_start = console_detail::tone_log().size();
    script_round(50, 50);
    std::set<Text> prompts;
    platform.on_present = [&](const ScreenBuffer& s, std::int64_t) {
      if (s.at(22, 43).ch != ' ') prompts.insert(platform.row_text(22, 41, 57));
    };
    platform.type_at(now() + kSecond, {start});
    platform.type_at(now() + 2 * kSecond, {"b", start});
    betting_round();
    platform.on_present = nullptr;

    EXPECT_EQ(game.quit_flag, 0);
    EXPECT_EQ(game.pair_stake[2], 1);
    EXPECT_EQ(prompts, (std::set<Text>{padded("  Geef Uw inzet")}));
    const auto tones = tones_since(log_start);
    EXPECT_EQ(test::count_of(tones, kBeep), 1u);
    EXPECT_EQ(test::count_of(tones, kClick), 1u);
  }
}

// Every key the round does not accept beeps exactly once and changes nothing.
TEST_F(Betting, RefusedKeysBeepOnce) {
  const std::vector<Text> refused = {"1",
                                     "0",
                                     "k",
                                     "Z",
                                     "@",
                                     "[",
                                     "\b",
                                     "\t",
                                     test::kPageUp,
                                     test::kPageDown,
                                     test::kF1,
                                     test::kLeft,
                                     test::kHome,
                                     Text("\0\x41", 2) /* 0, 'A' */,
                                     key_without_code() /* a typed ø or € */};
  for (const Text& key : refused) {
    SCOPED_TRACE(testing::Message() << "key code " << int(static_cast<unsigned char>(key[0])));
    game.capital = 100;
    const std::size_t log_start = console_detail::tone_log().size();
    script_round(50, 50);
    platform.type_at(now() + kSecond, {key});
    platform.type_at(now() + 2 * kSecond, {kEsc});
    betting_round();
    const auto tones = tones_since(log_start);
    EXPECT_EQ(tones.size(), 4u);
    EXPECT_EQ(test::count_of(tones, kBeep), 1u);
    EXPECT_EQ(game.capital, 100);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(game.pair_stake[k], 0);
  }
}

TEST_F(Betting, CapitalOfOneTakesExactlyOneStake) {
  game.capital = 1;
  const std::size_t log_start = console_detail::tone_log().size();
  script_round(50, 50);
  play({"d", "d", "e", kSpace});
  EXPECT_EQ(game.quit_flag, 0);
  EXPECT_EQ(game.pair_stake[4], 1);
  EXPECT_EQ(game.pair_stake[5], 0);
  EXPECT_EQ(game.capital, 0);
  EXPECT_EQ(test::count_of(tones_since(log_start), kBeep), 2u);
}

TEST_F(Betting, EscAfterStakingKeepsTheStakesDeducted) {
  script_round(50, 50);
  play({"h", "h", "i", kEsc});
  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_EQ(game.capital, 97);
  EXPECT_EQ(box(), blank_box());
}

// Keys typed while the payouts are drawn are dropped silently; Esc among them
// ends the round before the opening tones, leaving the stake cells blank and
// the message box as it was.
TEST_F(Betting, TypeAheadIsDroppedAndEscEndsBeforeTheTones) {
  show_message_box("oude", "melding", "");
  const std::size_t log_start = console_detail::tone_log().size();
  game.quit_flag = 2;
  script_round(50, 50);
  platform.type({"a", "x", kEsc, "b"});
  betting_round();

  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_TRUE(tones_since(log_start).empty());
  EXPECT_EQ(box(), (std::vector<Text>{padded("oude"), padded("melding"), padded("")}));
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(row_text(14 + k, 20, 26), "       ") << k;
  EXPECT_EQ(game.capital, 100);
  EXPECT_EQ(game.pair_stake[1], 0);
  EXPECT_EQ(game.pair_payout[6], 10);  // the payouts were drawn and shown
  EXPECT_EQ(key_poll(), "b");          // the round returned at once
}

TEST_F(Betting, TypeAheadWithoutEscIsDroppedWithoutASound) {
  const std::size_t log_start = console_detail::tone_log().size();
  script_round(50, 50);
  platform.type({"a", "1", kSpace});
  platform.type_at(now() + kSecond, {kEsc});
  betting_round();
  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_EQ(game.pair_stake[1], 0);
  EXPECT_EQ(tones_since(log_start).size(), 3u);  // the opening tones only
}

}  // namespace
