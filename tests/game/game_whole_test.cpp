// A whole game on the headless platform, from the main menu through a lost
// race to the game-over prompt, a second game that starts at 100 again, and
// the end of the program.
#include <functional>
#include <vector>

#include "game_support.hpp"
#include "shell/shell.hpp"

namespace {

using test::draw_for;
using test::kEsc;
using WholeGame = test::HeadlessGame;

// True on the presents where `text` has just appeared at row, col: a menu or
// message that shows again later counts again.
class Appearances {
 public:
  Appearances(int row, int col, Text text) : row_(row), col_(col), text_(std::move(text)) {}
  int count() const { return count_; }
  void see(const ScreenBuffer& s) {
    bool shown = true;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      shown = shown &&
              s.at(row_, col_ + static_cast<int>(i)).ch == static_cast<unsigned char>(text_[i]);
    }
    if (shown && !was_shown_) ++count_;
    was_shown_ = shown;
  }

 private:
  int row_, col_;
  Text text_;
  int count_ = 0;
  bool was_shown_ = false;
};

TEST_F(WholeGame, WholeGameToRuinThenANewGameThenTheEnd) {
  // Round 1: forms 50 and 50, payouts at their lowest; then a race that
  // horses 4 and 5 win in step 73 while 1 to 3 never move.
  std::vector<double> draws = {draw_for(10, 21), draw_for(10, 21)};
  draws.insert(draws.end(), 10, 0.0);
  for (int s = 0; s < 73; ++s) {
    for (int h = 1; h <= 5; ++h) draws.push_back(h <= 3 ? draw_for(97, 101) : draw_for(0, 101));
  }
  script_draws(draws);

  Appearances menu(20, 30, "Kies een mogelijkheid");
  Appearances prompt(22, 41, "  Geef Uw inzet");
  Appearances game_over(25, 1, "Druk op een toets");
  std::vector<Text> capital_at_prompt;
  std::vector<int> capital_field_at_prompt;
  // Keys go in a moment after a screen appears, while the game polls for
  // them (the menu drops keys that are already waiting when it starts), one
  // by one as the game takes them.
  struct Cue {
    std::function<bool()> when;
    std::vector<Text> keys;
    bool done = false;
  };
  std::vector<Text> stakes(100, "a");
  stakes.push_back(" ");
  std::vector<Cue> cues = {
      // First game: everything on pair A (horses 1 and 2), which cannot win.
      {[&] { return menu.count() == 1; }, {"1"}},
      {[&] { return prompt.count() == 1; }, stakes},
      {[&] { return game_over.count() == 1; }, {"x"}},
      // Second game: the capital is 100 again; Esc ends it at once.
      {[&] { return menu.count() == 2; }, {"1"}},
      {[&] {
         if (prompt.count() != 2) return false;
         capital_at_prompt.push_back(platform.row_text(16, 64, 71));
         capital_field_at_prompt.push_back(game.capital);
         return true;
       },
       {kEsc}},
      {[&] { return menu.count() == 3; }, {"9"}},
  };
  platform.on_present = [&](const ScreenBuffer& s, std::int64_t t) {
    menu.see(s);
    prompt.see(s);
    game_over.see(s);
    for (Cue& cue : cues) {
      if (!cue.done && cue.when()) {
        cue.done = true;
        platform.type_at(t + 50 * test::kMs, cue.keys, platform::Headless::Pace::kOneByOne);
      }
    }
  };

  platform.set_time_limit(platform.now_ns() + 600 * test::kSecond);
  try {
    run_program();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "; menu " << menu.count() << ", prompt " << prompt.count()
                  << ", game over " << game_over.count() << ", capital " << game.capital
                  << ", quit " << game.quit_flag;
  }
  platform.on_present = nullptr;

  EXPECT_TRUE(platform.ended());
  EXPECT_EQ(menu.count(), 3);
  EXPECT_EQ(prompt.count(), 2);
  EXPECT_EQ(game_over.count(), 1);
  EXPECT_EQ(capital_at_prompt, std::vector<Text>{"     100"});
  EXPECT_EQ(capital_field_at_prompt, std::vector<int>{100});
  EXPECT_EQ(game.quit_flag, 1);
  EXPECT_EQ(game.capital, 100);
  EXPECT_EQ(platform.pending_keys(), 0u);
  // Every wait for a key, at the menu, the stakes and the game-over prompt,
  // had no deadline: nothing periodic woke the game while it waited.
  EXPECT_GT(platform.waits().untimed, 0);
  EXPECT_EQ(platform.waits().timed, 0);
  // The program leaves a cleared light grey screen.
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(platform.row_text(row), Text(80, ' '));
  EXPECT_EQ(platform.screen().at(1, 1).attr, attr_of(7, 0));
}

}  // namespace
