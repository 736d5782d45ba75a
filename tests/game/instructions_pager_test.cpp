// The instructions pager: its three pages, paging with Page Up and Page Down,
// refused keys, and leaving with Esc.
#include <string>
#include <vector>

#include "game/frame.hpp"
#include "instructions/instructions.hpp"
#include "support/golden.hpp"
#include "support/headless_game.hpp"
#include "title_expected.hpp"

namespace {

using test::HeadlessGame;
using test::kEsc;
using test::kPageDown;
using test::kPageUp;

// A text line and the screen row it starts on; its column is fixed at 8. The text is UTF-8, so a
// letter such as "é" takes two bytes and strlen would not give its width on the screen.
struct Line {
  int row;
  const char* utf8;
};

// The page texts as the player reads them.
const std::vector<std::vector<Line>> kPages = {
    {
        {6, "In dit spel kunt U wedden op de uitslag van paardenraces."},
        {8, "In beeld verschijnt een renbaan, waarop 5 paarden gaan lopen."},
        {9, "De deelnemer moet vóór de race geld inzetten op een tweetal"},
        {10, "paarden (dit noemt men een koppel), waarvan hij denkt dat ze"},
        {11, "het eerste aan de finish zullen komen."},
        {13, "In een schema links onderaan op het scherm krijgt U een tabel"},
        {14, "te zien, met daarin de 10 mogelijke koppels."},
        {15, "In deze tabel kunt U in de laatste kolom aflezen, hoeveel U"},
        {16, "krijgt uitbetaald als dit koppel wint, per ingezette gulden."},
        {18, "U kunt op één of meerdere koppels een bedrag inzetten van"},
        {19, "minimaal 1 gulden en maximaal 100 gulden."},
    },
    {
        {6, "Een bedrag inzetten doet U door op de toets te drukken, die in de"},
        {7, "voorste kolom in de tabel genoemd wordt bij het koppel, waarop U"},
        {8, "wilt wedden."},
        {9, "Het bedrag in de kolom, waarin de inzet wordt gegeven, wordt dan"},
        {10, "met één verhoogd."},
        {11, "Als U een hoger bedrag wilt inzetten, moet U meerdere malen op de"},
        {12, "betreffende toetsen drukken."},
        {14, "Zodra U op de spatiebalk drukt, beginnen de paarden te lopen."},
        {15, "U bent echter verplicht eerst geld in te zetten, voordat de"},
        {16, "paarden van start kunnen gaan."},
        {18, "Zodra Uw kapitaal op nul komt te staan, kunt U niet meer inzetten."},
        {19, "De laatste race wordt dan gelopen, en als U hierbij niets wint,"},
        {20, "wordt het spel beëindigd."},
    },
    {
        {6, "Na een race krijgt U automatisch het gewonnen bedrag bijgeteld"},
        {7, "bij Uw kapitaal."},
        {9, "U kunt dit spel woortijdig beëindigen, door tijdens het spel op"},
        {10, "ESCAPE te drukken."},
        {11, "Het hoofdmenu zal dan weer in beeld verschijnen."},
        {14, "Wij wensen U veel plezier met GLIMBOR-TUVAKS."},
    },
};

// 71 characters, so that put at column 5 it fills the bar through column 75, trailing space
// included.
const Text kFooter = " [Esc] Hoofdmenu      [PgUp] Vorige pagina      [PgDn] Volgende pagina ";

// The pager's screen on `page`: the frame, the header bar with the page
// number, the footer bar and the page's lines at column 8, white on blue.
ScreenBuffer expected_page(int page) {
  // Built from the rules alone, without calling the pager, so that a mistake in the pager's
  // drawing cannot slip into the expectation as well.
  ScreenBuffer s = test::expected_frame();
  Text header = " INSTRUKTIES GLIMBOR-TUVAKS";
  // Padded to 71 cells before the page number goes in: replace() needs position 62 to exist, and
  // the bar has to reach column 75.
  header += Text(71 - header.size(), ' ');
  // Index 0 of the header is column 5, so the number goes to index 67 - 5 = 62. "Pagina 1" is 8
  // characters and takes columns 67 to 74; column 75 stays blank.
  header.replace(67 - 5, 8, "Pagina " + std::to_string(page));
  test::put(s, 3, 5, header, test::kBlackOnGrey);
  test::put(s, 22, 5, kFooter, test::kBlackOnGrey);
  for (const Line& line : kPages[page - 1]) {
    const Text text = test::cp437(line.utf8);
    // Text starting at column 8 ends at column 7 + size, measured after the conversion to one byte
    // per character. A line of 65 characters ends at column 72. EXPECT rather than ASSERT, since a
    // function that returns a value cannot use ASSERT.
    EXPECT_LE(7 + static_cast<int>(text.size()), 75) << "line ends inside the frame";
    test::put(s, line.row, 8, text, test::kWhiteOnBlue);
  }
  return s;
}

// The page number shown in the header of a screen (0 if none).
int shown_page(const ScreenBuffer& s) {
  // Tells the page by the header alone, so a screen whose page number is overwritten counts as
  // showing none.
  for (int page = 1; page <= 3; ++page) {
    if (test::shows(s, 3, 67, "Pagina " + std::to_string(page))) return page;
  }
  return 0;
}

// Records the page turns from what is presented, not from the pager's own state. Tests that attach
// a platform of their own bypass this recorder unless they copy on_present over.
class Pager : public HeadlessGame {
 protected:
  void SetUp() override {
    HeadlessGame::SetUp();
    platform.set_time_limit(platform.now_ns() + 600 * test::kSecond);
    platform.on_present = [this](const ScreenBuffer& s, std::int64_t) {
      const int page = shown_page(s);
      // One page may be presented many times, so only a change is noted: presents of 1, 1, 2, 2, 1
      // give {1, 2, 1}. Screens without a page number are skipped.
      if (page != 0 && (pages_shown.empty() || pages_shown.back() != page)) {
        pages_shown.push_back(page);
      }
      if (on_page) on_page(s);
    };
  }

  // Keys typed one by one, a tenth of a second apart, from now on.
  void type_slowly(const std::vector<Text>& keys) {
    // The times are absolute, counted from the moment of the call: three keys arrive at +100, +200
    // and +300 ms. The gaps matter, because keys that arrive together with a page turn are
    // dropped.
    std::int64_t t = platform.now_ns();
    for (const Text& key : keys) {
      t += 100 * test::kMs;
      platform.type_at(t, {key});
    }
  }

  // The pages in the order the player saw them.
  std::vector<int> pages_shown;
  std::function<void(const ScreenBuffer&)> on_page;
};

TEST_F(Pager, PagesMatchTheirTextsAndGoldenScreens) {
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    platform::Headless p;
    console_attach(p);
    // Page n is reached with n - 1 Page Downs: page 3 takes Page Down at 100 ms and 200 ms, then
    // Esc at 300 ms.
    std::vector<Text> keys(page - 1, kPageDown);
    keys.push_back(kEsc);
    std::int64_t t = p.now_ns();
    for (const Text& key : keys) p.type_at(t += 100 * test::kMs, {key});
    show_instructions();
    test::expect_same_screen(expected_page(page), console_screen(), "page");
    // The console's buffer and the picture the platform last received are compared separately: a
    // page could be right in the buffer and yet never have been presented.
    test::expect_same_screen(expected_page(page), p.screen(), "presented page");
    EXPECT_FALSE(p.cursor().visible);
    test::expect_golden_screen(console_screen(), "instructions_page" + std::to_string(page));
  }
}

TEST_F(Pager, PagesEndWithALineEndButTheLastOne) {
  // The cursor after each page: below its last line, except on page 3.
  const struct {
    int page;
    int row;
    // The last line of page 3 has 45 characters from column 8, so without a line end the cursor
    // stays on row 14 at column 53.
    int col;
  } cases[] = {{1, 20, 1}, {2, 21, 1}, {3, 14, 8 + 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    // Moves the cursor away first, so that the position checked comes from this page and not from
    // the case before.
    console_locate(2, 2);
    draw_instruction_page(c.page);
    EXPECT_EQ(console_cursor().row, c.row);
    EXPECT_EQ(console_cursor().col, c.col);
  }
}

TEST_F(Pager, OtherPageNumbersPrintNothing) {
  draw_frame_screen();
  const ScreenBuffer before = console_screen();
  // The nearest numbers outside 1 to 3, and two further off. All are compared with the same
  // earlier screen, so a stray print would fail the later cases too.
  for (int page : {0, 4, -1, 100}) {
    draw_instruction_page(page);
    test::expect_same_screen(before, console_screen(), "page " + std::to_string(page));
  }
}

TEST_F(Pager, PagesAndBeepsForKeySequences) {
  const Text kRefusedByAll[] = {test::kEnter, test::kSpace, "a",          "Z",         test::kUp,
                                test::kDown,  test::kLeft,  test::kRight, test::kHome, test::kEnd,
                                test::kF1,    "1",          "2",          "9"};
  // The keys leave out the closing Esc, which the loop adds. In "past both ends" the first Page Up
  // beeps on page 1, two Page Downs reach page 3, two more beep there, and Page Up goes back to
  // page 2: 3 beeps.
  const struct {
    const char* what;
    std::vector<Text> keys;
    int page;
    int beeps;
  } cases[] = {
      {"Esc at once", {}, 1, 0},
      {"Page Up on page 1", {kPageUp}, 1, 1},
      {"Page Down", {kPageDown}, 2, 0},
      {"to page 3", {kPageDown, kPageDown}, 3, 0},
      {"Page Down on page 3", {kPageDown, kPageDown, kPageDown}, 3, 1},
      {"down and up", {kPageDown, kPageUp}, 1, 0},
      {"1, 2, 3, 2", {kPageDown, kPageDown, kPageUp}, 2, 0},
      {"Page Up twice on page 1, then down", {kPageUp, kPageUp, kPageDown}, 2, 2},
      {"past both ends", {kPageUp, kPageDown, kPageDown, kPageDown, kPageDown, kPageUp}, 2, 3},
      {"Enter, Space, letter", {test::kEnter, test::kSpace, "a"}, 1, 3},
      {"arrows, Home, End on page 2",
       {kPageDown, test::kUp, test::kDown, test::kLeft, test::kRight, test::kHome, test::kEnd},
       2,
       6},
      {"every other key on page 1",
       std::vector<Text>(std::begin(kRefusedByAll), std::end(kRefusedByAll)), 1,
       static_cast<int>(std::size(kRefusedByAll))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Headless p;
    console_attach(p);
    std::int64_t t = p.now_ns();
    for (const Text& key : c.keys) p.type_at(t += 100 * test::kMs, {key});
    p.type_at(t + 100 * test::kMs, {kEsc});
    show_instructions();
    EXPECT_EQ(shown_page(console_screen()), c.page);
    EXPECT_EQ(test::beep_count(), c.beeps);
    test::expect_same_screen(expected_page(c.page), console_screen(), "page left");
    // Even the refused keys have been taken from the keyboard; none is left over for the next
    // screen.
    EXPECT_EQ(p.pending_keys(), 0u);
  }
}

TEST_F(Pager, KeysTypedWhileAPageIsDrawnAreDropped) {
  // Before the first page, and together with a Page Down: dropped, no beep.
  platform.type({kPageDown, "x", kEsc});
  const std::int64_t t = platform.now_ns();
  // All four keys arrive at once. The first turns to page 2 and the others go while it is drawn;
  // otherwise the second Page Down would show page 3 and the "x" would beep.
  platform.type_at(t + 100 * test::kMs, {kPageDown, kPageDown, "x", kEsc});
  // Comes after page 2 stands, so this is the Esc that ends the visit.
  platform.type_at(t + 200 * test::kMs, {kEsc});
  show_instructions();
  EXPECT_EQ(pages_shown, (std::vector<int>{1, 2}));
  EXPECT_EQ(test::beep_count(), 0);
  EXPECT_EQ(platform.pending_keys(), 0u);
  EXPECT_EQ(key_poll(), "");
}

TEST_F(Pager, EscReturnsAtOnceFromEveryPage) {
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE("Esc on page " + std::to_string(page));
    platform::Headless p;
    console_attach(p);
    pages_shown.clear();
    // The local platform starts without a callback; the copy still writes to this fixture's
    // pages_shown, which is why that is cleared for each page.
    p.on_present = platform.on_present;
    std::int64_t t = p.now_ns();
    for (int k = 1; k < page; ++k) p.type_at(t += 100 * test::kMs, {kPageDown});
    p.type_at(t + 100 * test::kMs, {kEsc, "a"});  // the "a" is for the next screen
    show_instructions();
    std::vector<int> want;
    for (int k = 1; k <= page; ++k) want.push_back(k);
    EXPECT_EQ(pages_shown, want);
    // Nothing drawn after the Esc: the buffer still is the page left.
    test::expect_same_screen(expected_page(page), console_screen(), "after Esc");
    EXPECT_EQ(test::beep_count(), 0);
    // Unlike a page turn, leaving does not empty the keyboard: the "a" that came with the Esc is
    // still there.
    EXPECT_EQ(key_poll(), "a");
  }
}

TEST_F(Pager, EveryVisitStartsOnPageOne) {
  type_slowly({kPageDown, kPageDown, kEsc});
  show_instructions();
  EXPECT_EQ(shown_page(console_screen()), 3);
  // Without this the pages of the first visit would still be in the list compared below.
  pages_shown.clear();
  type_slowly({kEsc});
  show_instructions();
  EXPECT_EQ(pages_shown, (std::vector<int>{1}));
  test::expect_same_screen(expected_page(1), console_screen(), "second visit");
}

TEST_F(Pager, PagingRedrawsOnlyThePageNumberAndThePageArea) {
  // Once page 1 shows, marks go into the bars and the page area. A page change
  // must leave the marks on the bars (drawn once per visit) and wipe those
  // in the page number and the page area.
  struct Mark {
    int row;
    int col;
    bool stays;
  };
  // The staying marks sit at both ends and inside each bar. The others take the first and last
  // cell of the page number (columns 67 and 74), two opposite corners of the page area and a cell
  // in its middle.
  const Mark marks[] = {{3, 20, true},  {3, 5, true},    {3, 75, true},  {22, 5, true},
                        {22, 40, true}, {22, 75, true},  {3, 67, false}, {3, 74, false},
                        {4, 5, false},  {21, 75, false}, {12, 40, false}};
  bool marked = false;
  on_page = [&](const ScreenBuffer& s) {
    // Marks are set once, on the first present of page 1. The flag is raised before printing, so a
    // present caused by the marks themselves would not set them again.
    if (marked || shown_page(s) != 1) return;
    marked = true;
    // The pager's colour is put back afterwards; otherwise its next prints could come out in the
    // colours of the marks and fail the comparison for the wrong reason.
    const std::uint8_t attr = console_attribute();
    console_set_colour(14, 4);
    for (const Mark& m : marks) {
      console_locate(m.row, m.col);
      console_print("*");
    }
    console_set_colour(attr_foreground(attr), attr_background(attr));
  };
  type_slowly({kPageDown, kPageDown, kPageUp, kEsc});
  show_instructions();
  ASSERT_TRUE(marked);
  // The mark at column 67 hides the page number, so the marked screen reads as page 0 and adds no
  // entry.
  EXPECT_EQ(pages_shown, (std::vector<int>{1, 2, 3, 2}));

  ScreenBuffer want = expected_page(2);
  for (const Mark& m : marks) {
    // Only the staying marks are laid over a fresh page 2; where the others stood, the expected
    // screen already has the redrawn cells.
    if (m.stays) want.at(m.row, m.col) = Cell{'*', attr_of(14, 4)};
  }
  test::expect_same_screen(want, console_screen(), "page 2 after 1, 2, 3, 2");
}

}  // namespace
