// The instructions pager: three pages inside the title frame, paged with
// Page Up and Page Down, left with Esc.
#include "instructions/instructions.hpp"

#include <string>
#include <string_view>
#include <vector>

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

// The keys page `page` takes, named by the footer bar: "[PgDn] Volgende
// pagina" offers Page Down as "PgDn, volgende pagina".
std::vector<OfferedKey> page_offer(int page) {
  struct FooterKey {
    std::string_view name;
    const Text& key;
  };
  const FooterKey keys[] = {{"Esc", kKeyEsc}, {"PgUp", kKeyPageUp}, {"PgDn", kKeyPageDown}};
  std::vector<OfferedKey> out;
  for (const FooterKey& k : keys) {
    if (!accepted(k.key, page)) continue;
    // The footer's "[Name] What it does", up to the next bracket or the end.
    std::string tag = "[";
    tag.append(k.name).append("] ");
    const std::size_t at = kFooter.find(tag);
    if (at == std::string_view::npos) continue;
    std::string_view what = kFooter.substr(at + tag.size());
    what = what.substr(0, what.find('['));
    while (!what.empty() && what.back() == ' ') what.remove_suffix(1);
    Text lower(what);
    if (!lower.empty() && lower[0] >= 'A' && lower[0] <= 'Z')
      lower[0] = static_cast<char>(lower[0] + 32);
    out.push_back(
        OfferedKey{k.key, Text(k.name) + "  " + Text(what), Text(k.name) + ", " + lower, false});
  }
  return out;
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
    const Text key = wait_for_accepted_key([page](const Text& k) { return accepted(k, page); },
                                           page_offer(page));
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
