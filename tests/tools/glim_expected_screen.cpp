// The title screen with the main menu exactly as the game draws it: played on
// the headless platform up to the menu. Prints it, or compares a terminal
// capture with it (see capture_compare.hpp).
#include <cstdio>

#include "capture_compare.hpp"
#include "console/console.hpp"
#include "game/state.hpp"
#include "platform/headless/headless.hpp"
#include "shell/shell.hpp"

int main(int argc, char** argv) {
  platform::Headless headless;
  game = GameState{};
  console_attach(headless);
  ScreenBuffer menu;
  bool seen = false;
  const Text prompt = "Kies een mogelijkheid";
  // Keep the screen the menu's prompt first shows on, and leave with 9 a
  // second later (keys typed before the menu is up would be dropped).
  headless.on_present = [&](const ScreenBuffer& s, std::int64_t now) {
    if (seen) return;
    for (std::size_t i = 0; i < prompt.size(); ++i) {
      if (s.at(20, 30 + static_cast<int>(i)).ch != static_cast<unsigned char>(prompt[i])) return;
    }
    menu = s;
    seen = true;
    headless.type_at(now + 1'000'000'000, {"9"});
  };
  try {
    run_program();
  } catch (const platform::Fault& f) {
    std::fprintf(stderr, "headless run failed: %s\n", f.what());
    return 2;
  }
  if (!seen) {
    std::fprintf(stderr, "the menu never showed\n");
    return 2;
  }
  return tools::screen_tool_main(menu, argc, argv);
}
