// The instructions pager: three pages inside the title frame, paged with
// Page Up and Page Down, left with Esc.
#include "instructions/instructions.hpp"

#include <string_view>

#include "console/console.hpp"
#include "game/draw.hpp"
#include "game/frame.hpp"
#include "game/input.hpp"
#include "instructions/pages.hpp"

namespace {

const Text kHeader = " INSTRUKTIES GLIMBOR-TUVAKS";
constexpr std::string_view kFooter =
    " [Esc] Hoofdmenu      [PgUp] Vorige pagina      [PgDn] Volgende pagina ";
static_assert(kFooter.size() == 71, "the footer bar spans the interior, columns 5 to 75");

bool accepted(const Text& key, int page) {
  return (key == kKeyPageUp && page > 1) ||
         (key == kKeyPageDown && page < instructions::kPageCount) || key == kKeyEsc;
}

}  // namespace

void show_instructions() {
  draw_frame_screen();

  // The bars stay for the whole visit; a page change redraws only the page
  // number inside the header and the page area between the bars.
  console_set_colour(0, 7);
  print_at(3, 5, kHeader + text_spaces(44));
  print_at(22, 5, Text(kFooter));
  console_set_colour(15, 1);

  int page = 1;
  for (;;) {
    console_set_colour(0, 7);
    print_at(3, 67, format_using("Pagina #", page));
    console_set_colour(15, 1);
    for (int row = 4; row <= 21; ++row) {
      print_at(row, 5, text_spaces(71));
    }
    draw_instruction_page(page);

    // Keys typed while the page was drawn do not count.
    drop_waiting_keys();
    const Text key = wait_for_accepted_key([page](const Text& k) { return accepted(k, page); });
    if (key == kKeyEsc) return;
    page += key == kKeyPageDown ? 1 : -1;
  }
}

void draw_instruction_page(int page) {
  const auto lines = instructions::page_lines(page);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    print_at(lines[i].row, instructions::kPageColumn, lines[i].text);
    // The closing line of the last page ends without a line end.
    const bool last = page == instructions::kPageCount && i + 1 == lines.size();
    if (!last) console_newline();
  }
}
