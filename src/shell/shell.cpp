// run_program and the main menu.
#include "shell/shell.hpp"

#include "console/console.hpp"
#include "game/game.hpp"
#include "instructions/instructions.hpp"

namespace {

struct MenuEntry {
  int row;
  const char* text;
  bool line_end;
};

constexpr MenuEntry kMenu[] = {
    {15, "1. Glimbortuvaks spelen", true},
    {16, "2. Instrukties", true},
    {17, "9. Einde programma", true},
    {20, "Kies een mogelijkheid", false},
};

bool is_menu_key(const Text& key) {
  return key == "1" || key == "2" || key == "9";
}

// The menu's choices as offered keys, named by the menu's own lines:
// "1. Glimbortuvaks spelen" takes 1 and is called "1, Glimbortuvaks spelen".
std::vector<OfferedKey> menu_offer() {
  std::vector<OfferedKey> out;
  for (const MenuEntry& entry : kMenu) {
    const Text line = entry.text;
    // The prompt is skipped here: its second character is 'i', not a point. The length test comes
    // first so that line[1] and substr(2) stay within the text.
    if (line.size() < 4 || line[1] != '.' || !is_menu_key(line.substr(0, 1))) continue;
    out.push_back(
        OfferedKey{line.substr(0, 1), line, line.substr(0, 1) + "," + line.substr(2), false});
  }
  return out;
}

// Plays races until quit_flag is set, starting from a capital of 100. The flag is tested after the
// betting and again after the race, so quitting skips the stages that remain.
void play_game() {
  draw_race_screen();
  game.capital = 100;
  do {
    reset_track();
    betting_round();
    if (game.quit_flag == 0) run_race();
    if (game.quit_flag == 0) settle_race();
  } while (game.quit_flag == 0);
}

}  // namespace

void main_menu() {
  console_set_colour(15, 1);
  // Blanks rows 10 to 22 from column 5 to 75 (71 spaces) before the entries are printed over them.
  for (int row = 10; row <= 22; ++row) {
    print_at(row, 5, text_spaces(71));
  }
  for (const MenuEntry& entry : kMenu) {
    print_at(entry.row, 30, entry.text);
    if (entry.line_end) console_newline();
  }
  // Keys typed before the menu was drawn must not choose from it.
  drop_waiting_keys();
  const Text key = wait_for_accepted_key(is_menu_key, menu_offer());
  game.menu_choice = static_cast<std::int16_t>(text_value(key));
}

void run_program() {
  game_setup();
  for (;;) {
    show_title_screen();
    main_menu();
    if (game.menu_choice == 1) {
      play_game();
    } else if (game.menu_choice == 2) {
      show_instructions();
    } else {
      // Of the keys is_menu_key accepts, 9 is the one left here.
      break;
    }
  }
  console_offer_keys({});
  console_set_colour(7, 0);
  console_clear();
  console_shutdown();
}
