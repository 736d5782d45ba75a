// The race screen: the track across the top, the pair table, the capital box,
// the message box and the title box. Drawn once per game; the track is wiped
// and the horses put back at the start every round.
#include "game/game.hpp"

namespace {

// Code page 437 line-drawing characters.
constexpr char kDouble = '\xCD';      // ═
constexpr char kDoubleTee = '\xD1';   // ╤
constexpr char kDoubleFoot = '\xCF';  // ╧
constexpr char kVertical = '\xB3';    // │
constexpr char kDoubleTopL = '\xC9';  // ╔
constexpr char kDoubleTopR = '\xBB';  // ╗
constexpr char kDoubleBotL = '\xC8';  // ╚
constexpr char kDoubleBotR = '\xBC';  // ╝
constexpr char kDoubleSide = '\xBA';  // ║

Text run(int n, char c) {
  return Text(static_cast<std::size_t>(n), c);
}

// A line of the form left, n fill characters, right.
Text edged(char left, int n, char fill, char right) {
  return left + run(n, fill) + right;
}

// The track, 79 columns: start line at column 4, finish line at column 76.
const Text kTrackTop =
    run(3, kDouble) + edged(kDoubleTee, 71, kDouble, kDoubleTee) + run(3, kDouble);
const Text kTrackBody = run(3, ' ') + edged(kVertical, 71, ' ', kVertical) + run(3, ' ');
const Text kTrackBottom =
    run(3, kDouble) + edged(kDoubleFoot, 71, kDouble, kDoubleFoot) + run(3, kDouble);
const Text kCourse = run(71, '.');

// The capital box, 40 columns.
const Text kCapitalTop = edged(kDoubleTopL, 38, kDouble, kDoubleTopR);
const Text kCapitalBlank = edged(kDoubleSide, 38, ' ', kDoubleSide);
const Text kCapitalLine =
    kDoubleSide + Text("       KAPITAAL.......:       0       ") + kDoubleSide;
const Text kCapitalBottom = edged(kDoubleBotL, 38, kDouble, kDoubleBotR);

// The message box and the title box, 19 columns each.
const Text kBoxTop = edged(kDoubleTopL, 17, kDouble, kDoubleTopR);
const Text kBoxBlank = edged(kDoubleSide, 17, ' ', kDoubleSide);
const Text kBoxBottom = edged(kDoubleBotL, 17, kDouble, kDoubleBotR);

Text box_line(const char* inside) {
  return kDoubleSide + Text(inside) + kDoubleSide;
}
const Text kTitleName = box_line("  Glimbortuvaks  ");
const Text kTitleYear = box_line("      2026       ");
const Text kTitleCredit = box_line("  Paardenrennen  ");

// The frame of the track, in white on black: the course left blank.
void draw_track_frame() {
  console_set_colour(15, 0);
  print_at(1, 1, kTrackTop);
  for (int row = 2; row <= 12; ++row) print_at(row, 1, kTrackBody);
  print_at(13, 1, kTrackBottom);
}

}  // namespace

void draw_race_screen() {
  console_set_colour(15, 0);
  console_clear();
  draw_track_frame();

  for (int row = 14; row <= 24; ++row) {
    console_set_colour(15, 4);
    print_at(row, 1, kPairRowFrame);
  }
  console_set_colour(0, 7);
  print_at(14, 2, "TOETS");
  print_at(14, 8, "   KOPPEL  ");
  print_at(14, 20, " INZET ");
  print_at(14, 28, "UITBET.");

  for (const Pair& pair : PairTable) {
    const int row = 14 + pair.number;
    console_set_colour(15, 4);
    print_at(row, 4, text_char(64 + pair.number));
    console_set_colour(14, 4);
    print_at(row, 8, "  " + number_to_text(pair.i) + "-" + number_to_text(pair.j) + "  ");
  }

  console_set_colour(15, 1);
  print_at(14, 40, kCapitalTop);
  print_at(15, 40, kCapitalBlank);
  print_at(16, 40, kCapitalLine);
  print_at(17, 40, kCapitalBlank);
  print_at(18, 40, kCapitalBottom);

  console_set_colour(0, 7);
  print_at(20, 40, kBoxTop);
  for (int row = 21; row <= 23; ++row) print_at(row, 40, kBoxBlank);
  print_at(24, 40, kBoxBottom);

  console_set_colour(15, 6);
  print_at(20, 61, kBoxTop);
  print_at(21, 61, kTitleName);
  print_at(22, 61, kTitleYear);
  print_at(23, 61, kTitleCredit);
  print_at(24, 61, kBoxBottom);
}

void reset_track() {
  draw_track_frame();
  console_set_colour(7, 0);
  for (int row = 2; row <= 12; ++row) print_at(row, 5, kCourse);
  for (int h = 1; h <= 5; ++h) {
    console_set_colour(game.horse[h].horse_colour, 0);
    print_at(2 * h + 1, 1, game.horse[h].horse_label);
  }
}
