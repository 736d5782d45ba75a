// The instructions pager: three pages inside the title frame, paged with
// Page Up and Page Down, left with Esc.
#include "instructions/instructions.hpp"

#include <string_view>

#include "console/console.hpp"
#include "game/frame.hpp"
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
  console_locate(3, 5);
  console_print(kHeader + text_spaces(44));
  console_locate(22, 5);
  console_print(Text(kFooter));
  console_set_colour(15, 1);

  int page = 1;
  for (;;) {
    console_set_colour(0, 7);
    console_locate(3, 67);
    console_print(format_using("Pagina #", page));
    console_set_colour(15, 1);
    for (int row = 4; row <= 21; ++row) {
      console_locate(row, 5);
      console_print(text_spaces(71));
    }
    draw_instruction_page(page);

    // Keys typed while the page was drawn do not count.
    while (!key_poll().empty()) {
    }
    Text key;
    for (;;) {
      key = key_poll();
      if (accepted(key, page)) break;
      if (!key.empty()) key_beep();
    }
    if (key == kKeyEsc) return;
    page += key == kKeyPageDown ? 1 : -1;
  }
}

void draw_instruction_page(int page) {
  const auto lines = instructions::page_lines(page);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    console_locate(lines[i].row, instructions::kPageColumn);
    console_print(lines[i].text);
    // The closing line of the last page ends without a line end.
    const bool last = page == instructions::kPageCount && i + 1 == lines.size();
    if (!last) console_newline();
  }
}
