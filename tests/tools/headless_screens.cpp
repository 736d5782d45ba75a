#include "headless_screens.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "game/state.hpp"
#include "platform/headless/headless.hpp"
#include "shell/shell.hpp"
#include "support/golden.hpp"

namespace tools {

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

bool shows(const ScreenBuffer& s, int row, int col, const Text& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (s.at(row, col + static_cast<int>(i)).ch != static_cast<unsigned char>(text[i]))
      return false;
  }
  return true;
}

int blinking_cells(const ScreenBuffer& s) {
  int n = 0;
  for (const Cell& c : s.cells) n += attr_blink(c.attr);
  return n;
}

}  // namespace

std::optional<ScreenBuffer> headless_screen(const std::string& name) {
  if (name != "title" && name != "race" && name != "payout") return std::nullopt;
  platform::Headless headless;
  game = GameState{};
  console_attach(headless);
  std::optional<ScreenBuffer> kept;
  const Text prompt = "Kies een mogelijkheid";
  const Text stake_prompt = "  Geef Uw inzet";
  bool menu_seen = false;
  bool stake_prompt_seen = false;
  bool left = false;
  int race_presents = 0;
  int payout_presents = 0;
  // Keys go in a second after their screen shows: the game drops keys typed
  // before it waits for them.
  headless.on_present = [&](const ScreenBuffer& s, std::int64_t now) {
    if (shows(s, 20, 30, prompt)) {
      if (!menu_seen && name == "title") kept = s;
      if (!menu_seen) headless.type_at(now + kSecond, {kept ? "9" : "1"});
      if (menu_seen && left) headless.type_at(now + kSecond, {"9"});
      menu_seen = true;
      left = false;
      return;
    }
    if (kept) {
      // Leave the game, then the program.
      if (!left) headless.type_at(now, {"\x1b"});
      left = true;
      return;
    }
    if (!stake_prompt_seen && shows(s, 22, 41, stake_prompt)) {
      stake_prompt_seen = true;
      // A guilder on every pair (one of them wins), two more on A and on E, and start.
      headless.type_at(now + kSecond,
                       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "a", "a", "e", "e", " "});
    }
    // The race starts when the message box empties after the stake prompt
    // (the keys go in together, so the prompts in between never show).
    const bool racing = stake_prompt_seen && shows(s, 22, 41, Text(17, ' '));
    if (name == "race" && racing && ++race_presents == 45) kept = s;
    // The winning row blinking while the winnings are counted in.
    if (name == "payout" && blinking_cells(s) >= 30 && ++payout_presents == 4) kept = s;
  };
  try {
    run_program();
  } catch (const platform::Fault& f) {
    std::fprintf(stderr, "headless game: %s\n", f.what());
    return std::nullopt;
  }
  return kept;
}

std::optional<ScreenBuffer> read_golden_screen(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return test::screen_from_golden(text.str());
}

}  // namespace tools
