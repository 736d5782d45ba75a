// The main menu over the title screen: its picture, the keys it takes and the
// keys it refuses, and leaving the program.
#include <string>
#include <vector>

#include "shell/shell.hpp"
#include "support/golden.hpp"
#include "support/headless_game.hpp"
#include "title_expected.hpp"

namespace {

using test::HeadlessGame;
using test::kMenuPrompt;

class Menu : public HeadlessGame {
 protected:
  void SetUp() override {
    HeadlessGame::SetUp();
    platform.set_time_limit(platform.now_ns() + 600 * test::kSecond);
  }

  // Draws the title screen and runs the menu; `keys` arrive once the menu
  // stands on the screen, and the screen presented at that moment is kept.
  void run_menu(platform::Headless& p, const std::vector<Text>& keys,
                platform::Headless::Pace pace = platform::Headless::Pace::kAtOnce) {
    test::type_after(
        p,
        [this](const ScreenBuffer& s) {
          if (!test::shows(s, 20, 30, kMenuPrompt)) return false;
          menu_screen = s;
          return true;
        },
        keys, pace);
    show_title_screen();
    main_menu();
  }

  ScreenBuffer menu_screen;
};

// The menu as the rules describe it: the title screen with rows 10 to 22 of
// the interior blanked and the entries at column 30, all white on blue.
ScreenBuffer expected_menu(const ScreenBuffer& title) {
  ScreenBuffer s = title;
  for (int row = 10; row <= 22; ++row) test::put(s, row, 5, Text(71, ' '), test::kWhiteOnBlue);
  test::put(s, 15, 30, "1. Glimbortuvaks spelen", test::kWhiteOnBlue);
  test::put(s, 16, 30, "2. Instrukties", test::kWhiteOnBlue);
  test::put(s, 17, 30, "9. Einde programma", test::kWhiteOnBlue);
  test::put(s, 20, 30, "Kies een mogelijkheid", test::kWhiteOnBlue);
  return s;
}

TEST_F(Menu, StandsOverTheTitleScreen) {
  show_title_screen();
  const ScreenBuffer title = console_screen();
  run_menu(platform, {"9"});
  test::expect_same_screen(expected_menu(title), console_screen(), "menu");
  test::expect_same_screen(expected_menu(title), menu_screen, "presented menu");
  EXPECT_FALSE(platform.cursor().visible);
  test::expect_golden_screen(console_screen(), "title_menu");
}

TEST_F(Menu, AcceptsOneTwoAndNineWithoutABeep) {
  const struct {
    Text key;
    int choice;
  } cases[] = {{"1", 1}, {"2", 2}, {"9", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + c.key);
    platform::Headless p;
    console_attach(p);
    game = GameState{};
    run_menu(p, {c.key});
    EXPECT_EQ(game.menu_choice, c.choice);
    EXPECT_EQ(test::beep_count(), 0);
    EXPECT_EQ(p.pending_keys(), 0u);
  }
}

TEST_F(Menu, DiscardsKeysTypedWhileTheTitleIsDrawn) {
  platform.type({"1", "9", "x", test::kEsc, test::kPageDown});
  run_menu(platform, {"2"});
  EXPECT_EQ(game.menu_choice, 2);
  EXPECT_EQ(test::beep_count(), 0);
}

TEST_F(Menu, EachRefusedKeyBeepsOnceAndLeavesTheScreen) {
  const std::vector<Text> refused = {
      "a",         "z",          "A",          "Q",           "0",
      "3",         "4",          "5",          "6",           "7",
      "8",         test::kEnter, test::kEsc,   test::kSpace,  test::kUp,
      test::kDown, test::kLeft,  test::kRight, test::kPageUp, test::kPageDown,
      test::kHome, test::kEnd,   test::kF1,    "\x82",
  };
  for (const Text& key : refused) {
    SCOPED_TRACE("key text of " + std::to_string(key.size()) + " characters, last code " +
                 std::to_string(static_cast<unsigned char>(key.back())));
    platform::Headless p;
    console_attach(p);
    game = GameState{};
    run_menu(p, {key, "9"});
    EXPECT_EQ(test::beep_count(), 1);
    EXPECT_EQ(game.menu_choice, 9);
    test::expect_same_screen(menu_screen, console_screen(), "after the refused key");
  }

  // All of them in a row, typed one by one: one beep each, and the menu
  // still takes its key.
  platform::Headless p;
  console_attach(p);
  std::vector<Text> all = refused;
  all.push_back("1");
  run_menu(p, all, platform::Headless::Pace::kOneByOne);
  EXPECT_EQ(test::beep_count(), static_cast<int>(refused.size()));
  EXPECT_EQ(game.menu_choice, 1);
}

// A burst of 100 refused keys: the 15 that fit the keyboard buffer beep, the
// rest are lost without a sound, and 3 s later key 2 is taken at once.
TEST_F(Menu, ABurstOfRefusedKeysBeepsAtMostFifteenTimesAndLeavesNoBacklog) {
  std::int64_t burst_at = 0;
  test::type_after(
      platform,
      [&](const ScreenBuffer& s) {
        if (!test::shows(s, 20, 30, kMenuPrompt)) return false;
        burst_at = platform.now_ns() + test::kReaction;
        return true;
      },
      std::vector<Text>(100, "x"));
  show_title_screen();
  platform.type_when(
      [&](const ScreenBuffer&) {
        if (burst_at == 0) return false;
        platform.type_at(burst_at + 3 * test::kSecond, {"2"});
        return true;
      },
      {});
  main_menu();
  EXPECT_EQ(game.menu_choice, 2);
  EXPECT_EQ(test::beep_count(), 15);
  // Taken within one idle wait of its arrival.
  EXPECT_LE(platform.now_ns() - (burst_at + 3 * test::kSecond), 25 * test::kMs);
}

TEST_F(Menu, KeysAfterTheAcceptedKeyStayWaiting) {
  run_menu(platform, {"2", "a", test::kPageDown, "9"});
  EXPECT_EQ(game.menu_choice, 2);
  EXPECT_EQ(key_poll(), "a");
  EXPECT_EQ(key_poll(), test::kPageDown);
  EXPECT_EQ(key_poll(), "9");
  EXPECT_EQ(key_poll(), "");
  EXPECT_EQ(test::beep_count(), 0);
}

TEST_F(Menu, NineLeavesAClearedLightGreyScreenWithTheCursor) {
  test::type_steps(platform, {{20, 30, kMenuPrompt, {"9"}}});
  run_program();
  ASSERT_TRUE(platform.ended());
  ScreenBuffer blank;
  blank.cells.fill(Cell{32, test::kGreyOnBlack});
  test::expect_same_screen(blank, platform.screen(), "screen at the end");
  EXPECT_TRUE(platform.cursor().visible);
  EXPECT_EQ(console_attribute(), test::kGreyOnBlack);
}

TEST_F(Menu, TitleAndMenuAreTheSameAfterTheInstructions) {
  std::vector<ScreenBuffer> menus;
  platform.on_present = [&menus](const ScreenBuffer& s, std::int64_t) {
    if (test::shows(s, 20, 30, kMenuPrompt)) menus.push_back(s);
  };
  test::type_steps(platform, {
                                 {20, 30, kMenuPrompt, {"2"}},
                                 {3, 67, "Pagina 1", {test::kPageDown}},
                                 {3, 67, "Pagina 2", {test::kEsc}},
                                 {20, 30, kMenuPrompt, {"9"}},
                             });
  run_program();
  ASSERT_TRUE(platform.ended());
  ASSERT_GE(menus.size(), 2u);
  test::expect_same_screen(menus.front(), menus.back(), "menu after the instructions");
  test::expect_golden_screen(menus.back(), "title_menu");
  EXPECT_EQ(test::beep_count(), 0);
}

}  // namespace
