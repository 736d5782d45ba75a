// The instruction pages. Accented letters are code page 437 codes:
// \xa2 is o acute, \x82 e acute, \x89 e diaeresis.
#include "instructions/pages.hpp"

namespace instructions {

namespace {

// clang-format off
constexpr PageLine kPage1[] = {
    {6,  "In dit spel kunt U wedden op de uitslag van paardenraces."},
    {8,  "In beeld verschijnt een renbaan, waarop 5 paarden gaan lopen."},
    {9,  "De deelnemer moet v\xa2\xa2r de race geld inzetten op een tweetal"},
    {10, "paarden (dit noemt men een koppel), waarvan hij denkt dat ze"},
    {11, "het eerste aan de finish zullen komen."},
    {13, "In een schema links onderaan op het scherm krijgt U een tabel"},
    {14, "te zien, met daarin de 10 mogelijke koppels."},
    {15, "In deze tabel kunt U in de laatste kolom aflezen, hoeveel U"},
    {16, "krijgt uitbetaald als dit koppel wint, per ingezette gulden."},
    {18, "U kunt op \x82\x82n of meerdere koppels een bedrag inzetten van"},
    {19, "minimaal 1 gulden en maximaal 100 gulden."},
};

// Rows must stay within 4 to 21, the area the pager blanks before each page, and a text may hold
// at most 68 characters, from column 8 to column 75. A skipped row number leaves a blank line: 12
// followed by 14 keeps row 13 empty.
constexpr PageLine kPage2[] = {
    {6,  "Een bedrag inzetten doet U door op de toets te drukken, die in de"},
    {7,  "voorste kolom in de tabel genoemd wordt bij het koppel, waarop U"},
    {8,  "wilt wedden."},
    {9,  "Het bedrag in de kolom, waarin de inzet wordt gegeven, wordt dan"},
    {10, "met \x82\x82n verhoogd."},
    {11, "Als U een hoger bedrag wilt inzetten, moet U meerdere malen op de"},
    {12, "betreffende toetsen drukken."},
    {14, "Zodra U op de spatiebalk drukt, beginnen de paarden te lopen."},
    {15, "U bent echter verplicht eerst geld in te zetten, voordat de"},
    {16, "paarden van start kunnen gaan."},
    {18, "Zodra Uw kapitaal op nul komt te staan, kunt U niet meer inzetten."},
    {19, "De laatste race wordt dan gelopen, en als U hierbij niets wint,"},
    {20, "wordt het spel be\x89indigd."},
};

// The last entry must stay the closing line, as draw_instruction_page prints no newline after it.
// A hex escape takes in every hex digit that follows, so a letter a to f right after one needs a
// split literal; the i after \x89 ends it.
constexpr PageLine kPage3[] = {
    {6,  "Na een race krijgt U automatisch het gewonnen bedrag bijgeteld"},
    {7,  "bij Uw kapitaal."},
    {9,  "U kunt dit spel woortijdig be\x89indigen, door tijdens het spel op"},
    {10, "ESCAPE te drukken."},
    {11, "Het hoofdmenu zal dan weer in beeld verschijnen."},
    {14, "Wij wensen U veel plezier met GLIMBOR-TUVAKS."},
};
// clang-format on

}  // namespace

// The span points into the static arrays above, so it stays valid for the whole run and nothing is
// copied.
std::span<const PageLine> page_lines(int page) {
  switch (page) {
    case 1:
      // The span takes its length from the array, so added lines need no count elsewhere.
      return kPage1;
    case 2:
      return kPage2;
    case 3:
      return kPage3;
    // An empty span makes the drawing loop run zero times. A fourth page needs its own case here
    // as well as a higher kPageCount.
    default:
      return {};
  }
}

}  // namespace instructions
