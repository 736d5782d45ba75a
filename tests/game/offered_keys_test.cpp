// The keys each screen offers the platform (for buttons and screen readers):
// which keys, under which names, and on which screen, through a whole run of
// the program on the headless platform.
#include <string>
#include <vector>

#include "shell/shell.hpp"
#include "support/golden.hpp"
#include "support/headless_game.hpp"
#include "title_expected.hpp"

namespace {

using test::HeadlessGame;

// One offer as the platform heard it, with the screen shown at that moment.
struct Heard {
  std::vector<OfferedKey> keys;
  ScreenBuffer screen;
};

std::vector<Text> keys_of(const std::vector<OfferedKey>& offer) {
  std::vector<Text> out;
  for (const OfferedKey& k : offer) out.push_back(k.key);
  return out;
}

std::vector<Text> labels_of(const std::vector<OfferedKey>& offer) {
  std::vector<Text> out;
  for (const OfferedKey& k : offer) out.push_back(k.label);
  return out;
}

Text row_of(const ScreenBuffer& s, int row, int from, int to) {
  Text out;
  for (int col = from; col <= to; ++col) out += static_cast<char>(s.at(row, col).ch);
  return out;
}

class OfferedKeys : public HeadlessGame {
 protected:
  void SetUp() override {
    HeadlessGame::SetUp();
    platform.set_time_limit(platform.now_ns() + 3600 * test::kSecond);
    // Every offer is recorded; the next key of `script` is typed on it.
    platform.on_offer = [this](const std::vector<OfferedKey>& keys, std::int64_t now) {
      heard.push_back(Heard{keys, platform.screen()});
      const std::size_t i = heard.size() - 1;
      if (i < script.size() && !script[i].empty()) platform.type_at(now, script[i]);
    };
  }
  void TearDown() override { platform.on_offer = nullptr; }

  std::vector<std::vector<Text>> script;
  std::vector<Heard> heard;
};

// The instructions paged through, a game with a stake and a race left with
// Esc, and the end: each screen offers exactly the keys it takes.
TEST_F(OfferedKeys, EachScreenOffersTheKeysItTakes) {
  using test::kEsc;
  using test::kPageDown;
  using test::kPageUp;
  using test::kSpace;
  script = {
      {"2"},          // menu
      {kPageDown},    // page 1
      {kPageDown},    // page 2
      {kPageUp},      // page 3
      {kEsc},         // page 2 again
      {"1"},          // menu
      {},             // the pair table being drawn: Esc alone counts
      {"a", kSpace},  // the stakes
      {kEsc},         // the race
      {"9"},          // menu
  };
  run_program();
  ASSERT_TRUE(platform.ended());
  ASSERT_EQ(heard.size(), 11u);

  const std::vector<Text> menu_keys = {"1", "2", "9"};
  const std::vector<Text> menu_labels = {"1, Glimbortuvaks spelen", "2, Instrukties",
                                         "9, Einde programma"};
  for (std::size_t i : {0u, 5u, 9u}) {
    SCOPED_TRACE("offer " + std::to_string(i));
    EXPECT_TRUE(test::shows(heard[i].screen, 20, 30, "Kies een mogelijkheid"));
    EXPECT_EQ(keys_of(heard[i].keys), menu_keys);
    EXPECT_EQ(labels_of(heard[i].keys), menu_labels);
    EXPECT_EQ(heard[i].keys[0].caption, "1. Glimbortuvaks spelen");
  }

  // The pager offers only the keys that turn a page it has, each named by
  // the footer bar.
  struct PageCase {
    std::size_t offer;
    int page;
    std::vector<Text> keys;
    std::vector<Text> labels;
  };
  const PageCase pages[] = {
      {1, 1, {kEsc, kPageDown}, {"Esc, hoofdmenu", "PgDn, volgende pagina"}},
      {2,
       2,
       {kEsc, kPageUp, kPageDown},
       {"Esc, hoofdmenu", "PgUp, vorige pagina", "PgDn, volgende pagina"}},
      {3, 3, {kEsc, kPageUp}, {"Esc, hoofdmenu", "PgUp, vorige pagina"}},
      {4,
       2,
       {kEsc, kPageUp, kPageDown},
       {"Esc, hoofdmenu", "PgUp, vorige pagina", "PgDn, volgende pagina"}},
  };
  for (const PageCase& c : pages) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    EXPECT_TRUE(test::shows(heard[c.offer].screen, 3, 67, "Pagina " + std::to_string(c.page)));
    EXPECT_EQ(keys_of(heard[c.offer].keys), c.keys);
    EXPECT_EQ(labels_of(heard[c.offer].keys), c.labels);
  }

  // While the pair table is drawn, and in the race, Esc alone.
  for (std::size_t i : {6u, 8u}) {
    SCOPED_TRACE("offer " + std::to_string(i));
    ASSERT_EQ(heard[i].keys.size(), 1u);
    EXPECT_EQ(heard[i].keys[0].key, kEsc);
    EXPECT_EQ(heard[i].keys[0].label, "Esc, stoppen");
  }
  EXPECT_TRUE(test::shows(heard[8].screen, 16, 64, "      99"));

  // The stakes: A..J with the horses and the payout the table shows, then
  // Space and Esc.
  const Heard& stakes = heard[7];
  EXPECT_TRUE(test::shows(stakes.screen, 22, 41, "  Geef Uw inzet"));
  ASSERT_EQ(stakes.keys.size(), 12u);
  for (const Pair& pair : PairTable) {
    const OfferedKey& k = stakes.keys[static_cast<std::size_t>(pair.number - 1)];
    SCOPED_TRACE(k.label);
    const Text letter(1, pair.key);
    const Text shown = row_of(stakes.screen, 14 + pair.number, 28, 34);
    const Text payout =
        shown.substr(shown.find_first_not_of(' '),
                     shown.find_last_not_of(' ') - shown.find_first_not_of(' ') + 1);
    EXPECT_EQ(k.key, letter);
    EXPECT_EQ(k.label, letter + ", paard " + std::to_string(pair.i) + " en " +
                           std::to_string(pair.j) + ", betaalt " + payout);
    EXPECT_EQ(k.caption, letter + "  " + std::to_string(pair.i) + "-" + std::to_string(pair.j));
    EXPECT_FALSE(k.any_key);
  }
  EXPECT_EQ(stakes.keys[10].key, kSpace);
  EXPECT_EQ(stakes.keys[10].label, "Spatie, starten");
  EXPECT_EQ(stakes.keys[11].key, kEsc);

  // The end offers nothing.
  EXPECT_TRUE(heard[10].keys.empty());
  EXPECT_TRUE(platform.offered().empty());
}

// An offer changed and changed back between two waits never reaches the
// platform; an offer the platform already has is not sent again.
TEST_F(OfferedKeys, ReachesThePlatformOnlyWhenItChangesAtAWait) {
  const std::vector<OfferedKey> a = {OfferedKey{"x", "X", "x, iets", false}};
  const std::vector<OfferedKey> b = {OfferedKey{"y", "Y", "y, iets anders", false}};
  console_offer_keys(a);
  EXPECT_TRUE(heard.empty());  // not before the wait
  delay_seconds(0.1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].keys, a);
  console_offer_keys(b);
  console_offer_keys(a);
  delay_seconds(0.1);
  EXPECT_EQ(heard.size(), 1u);
  console_offer_keys(b);
  EXPECT_TRUE(key_poll().empty());
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].keys, b);
  EXPECT_EQ(console_offered_keys(), b);
}

}  // namespace
