// The title screen: the framed background (game/frame.hpp, shared with the
// instructions), the block-letter banner and the credit line in the bottom border.
#include <array>
#include <string_view>

#include "console/console.hpp"
#include "game/draw.hpp"
#include "game/frame.hpp"
#include "shell/shell.hpp"

namespace {

// ---- The banner --------------------------------------------------------------

constexpr int kBannerTop = 5;
constexpr int kBannerRows = 5;
constexpr int kBannerLeft = 7;
constexpr int kBannerWidth = 67;

// One cell of the banner: its first column and its five rows, written with the
// block glyphs themselves (UTF-8 here, turned into code page 437 below) so the
// shapes can be read in the source.
struct BannerCell {
  int col;
  int width;
  std::array<std::string_view, kBannerRows> rows;
};

// clang-format off
constexpr BannerCell kBannerCells[] = {
    {7,  3, {"▄▀▀", "█  ", "█ ▄", "█ █", "▀▄█"}},  // G
    {12, 3, {"█  ", "█  ", "█  ", "█  ", "█▄▄"}},  // L
    {17, 3, {"▀█▀", " █ ", " █ ", " █ ", "▄█▄"}},  // I
    {22, 3, {"█▄█", "█▀█", "█ █", "█ █", "█ █"}},  // M
    {27, 3, {"█▀▄", "█ █", "█▀▄", "█ █", "█▄▀"}},  // B
    {32, 3, {"▄▀▄", "█ █", "█ █", "█ █", "▀▄▀"}},  // O
    {37, 3, {"█▀▄", "█ █", "█▀▀", "█▐▌", "█ █"}},  // R
    {42, 2, {"  ",  "  ",  "▀▀",  "  ",  "  "}},   // -
    {46, 3, {"▀█▀", " █ ", " █ ", " █ ", " █ "}},  // T
    {51, 3, {"█ █", "█ █", "█ █", "█ █", "▀▄▀"}},  // U
    {56, 3, {"█ █", "█ █", "█ █", "▐ ▌", " █ "}},  // V
    {61, 3, {"▄▀▄", "█ █", "█▀█", "█ █", "█ █"}},  // A
    {66, 3, {"█ █", "█▐▌", "██ ", "█▐▌", "█ █"}},  // K
    {71, 3, {"▄▀▀", "█  ", " ▀▄", "  █", "▄▄▀"}},  // S
};
// clang-format on

using BannerRow = std::array<char, kBannerWidth>;

struct BlockGlyph {
  std::string_view utf8;
  int code;
};
constexpr BlockGlyph kBlockGlyphs[] = {
    {" ", 32}, {"█", 219}, {"▀", 223}, {"▄", 220}, {"▌", 221}, {"▐", 222},
};

// Lays the cells out into the five banner rows. Evaluated by the compiler: a
// glyph other than the five blocks, a row of the wrong width or a cell outside
// the banner does not compile.
constexpr std::array<BannerRow, kBannerRows> build_banner() {
  std::array<BannerRow, kBannerRows> banner{};
  for (BannerRow& row : banner) row.fill(' ');
  for (const BannerCell& cell : kBannerCells) {
    if (cell.col < kBannerLeft || cell.col + cell.width > kBannerLeft + kBannerWidth) {
      throw "banner cell outside the banner";
    }
    for (int r = 0; r < kBannerRows; ++r) {
      std::string_view rest = cell.rows[r];
      int col = cell.col;
      while (!rest.empty()) {
        bool known = false;
        for (const BlockGlyph& glyph : kBlockGlyphs) {
          if (rest.starts_with(glyph.utf8)) {
            if (col >= cell.col + cell.width) throw "banner cell row too wide";
            banner[r][col - kBannerLeft] = static_cast<char>(glyph.code);
            rest.remove_prefix(glyph.utf8.size());
            ++col;
            known = true;
            break;
          }
        }
        if (!known) throw "banner glyph is not a block character";
      }
      if (col != cell.col + cell.width) throw "banner cell row too narrow";
    }
  }
  return banner;
}

constexpr std::array<BannerRow, kBannerRows> kBanner = build_banner();

// ---- The credit line -----------------------------------------------------------

// The year of the release and its version as major.minor, from the project's
// version (GLIM_VERSION, set by the build from CMakeLists.txt).
constexpr std::string_view kVersion = GLIM_VERSION;
constexpr std::string_view kMajorMinor =
    kVersion.substr(0, kVersion.find('.', kVersion.find('.') + 1));
constexpr std::string_view kCreditStart = "Uitgave 2026, versie ";
constexpr std::size_t kCreditSize = 24;
static_assert(kCreditStart.size() + kMajorMinor.size() == kCreditSize,
              "the credit text fills 24 columns: a version of the form N.N");

constexpr std::array<char, kCreditSize> kCreditChars = [] {
  std::array<char, kCreditSize> chars{};
  std::size_t i = 0;
  for (char c : kCreditStart) chars[i++] = c;
  for (char c : kMajorMinor) chars[i++] = c;
  return chars;
}();
constexpr std::string_view kCredit(kCreditChars.data(), kCreditChars.size());

}  // namespace

void show_title_screen() {
  draw_frame_screen();
  draw_title_banner();
  draw_credit_line();
}

void draw_title_banner() {
  console_set_colour(15, 1);
  for (int r = 0; r < kBannerRows; ++r) {
    print_at(kBannerTop + r, kBannerLeft, Text(kBanner[r].begin(), kBanner[r].end()));
    console_newline();
  }
}

void draw_credit_line() {
  console_set_colour(15, 0);
  print_at(24, 27, " " + Text(kCredit) + " ");
}
