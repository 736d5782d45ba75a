// A whole program run on the headless platform, for memory checkers: the
// menu, a game of several rounds with stakes, races and payouts, ended with
// Esc, a second game played to ruin with its tune and prompt, the
// instructions paged through, and the end. Exits 0 when the program ended
// the way the script says, 1 otherwise.
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "game/state.hpp"
#include "platform/headless/headless.hpp"
#include "shell/shell.hpp"

namespace {

constexpr std::int64_t kMs = 1'000'000;

bool shows(const ScreenBuffer& s, int row, int col, const Text& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (s.at(row, col + static_cast<int>(i)).ch != static_cast<unsigned char>(text[i]))
      return false;
  }
  return true;
}

// Counts the presents on which a text appears (not those it stays on).
struct Appearance {
  int row, col;
  Text text;
  bool was = false;
  int count = 0;
  bool seen_now(const ScreenBuffer& s) {
    const bool is = shows(s, row, col, text);
    const bool appeared = is && !was;
    was = is;
    if (appeared) ++count;
    return appeared;
  }
};

}  // namespace

int main() {
  platform::Headless headless;
  game = GameState{};
  console_attach(headless);

  const Text page_down("\0\x51", 2);
  const Text page_up("\0\x49", 2);
  Appearance menu{20, 30, "Kies een mogelijkheid"};
  Appearance prompt{22, 41, "  Geef Uw inzet"};
  Appearance ruined{25, 1, "Druk op een toets"};
  Appearance pager{22, 5, " [Esc] Hoofdmenu"};
  headless.on_present = [&](const ScreenBuffer& s, std::int64_t now) {
    if (menu.seen_now(s)) {
      // Two games, the instructions, the end.
      const char* choice[] = {"1", "1", "2", "9"};
      headless.type_at(now + 50 * kMs, {choice[menu.count <= 4 ? menu.count - 1 : 3]});
    }
    if (prompt.seen_now(s)) {
      if (menu.count == 1) {
        // First game: three rounds of a few stakes, then Esc.
        if (prompt.count <= 3) {
          headless.type_at(now + 50 * kMs, {"a", "c", "c", "g", "J", " "});
        } else {
          headless.type_at(now + 50 * kMs, {"\x1b"});
        }
      } else {
        // Second game: everything on pair J, round after round, until the
        // money is gone.
        headless.type_at(now + 50 * kMs, std::vector<Text>(100, "j"));
        headless.type_at(now + 60 * kMs, {" "});
      }
    }
    if (ruined.seen_now(s)) headless.type_at(now + 50 * kMs, {"x"});
    if (pager.seen_now(s)) {
      // One key at a time: each new page drops the keys typed while it drew.
      const Text keys[] = {page_down, page_down, page_down, page_up, "\x1b"};
      for (int i = 0; i < 5; ++i) headless.type_at(now + (50 + 100 * i) * kMs, {keys[i]});
    }
  };
  headless.set_time_limit(headless.now_ns() + 4LL * 3600 * 1'000 * kMs);
  try {
    run_program();
  } catch (const platform::Fault& f) {
    std::fprintf(stderr,
                 "the program did not end: %s (menus %d, prompts %d, ruined %d, pager %d)\n",
                 f.what(), menu.count, prompt.count, ruined.count, pager.count);
    return 1;
  }
  headless.on_present = nullptr;
  const bool ok = headless.ended() && menu.count == 4 && prompt.count >= 5 && ruined.count == 1 &&
                  pager.count == 1 && game.quit_flag == 2;
  std::printf("menus %d, prompts %d, ruined %d, pager %d, quit flag %d\n", menu.count, prompt.count,
              ruined.count, pager.count, game.quit_flag);
  return ok ? 0 : 1;
}
