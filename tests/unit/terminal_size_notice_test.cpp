// The size notice's layout: its sentences each start a line, words wrap to
// the window's width, and neither the size asked for nor the size now ever
// breaks across lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/size_notice.hpp"

namespace {

using platform::size_notice_lines;
using Lines = std::vector<std::wstring>;

TEST(TerminalSizeNotice, LaidOutForTheWidth) {
  struct Case {
    int cols;
    int rows;
    Lines lines;
  };
  const Case cases[] = {
      {79,
       25,
       {L"Maak het venster minstens 80 x 25 tekens groot (nu 79 x 25).",
        L"Het spel wacht tot het venster groot genoeg is.", L"Ctrl+C be\u00EBindigt het spel."}},
      // The first line just fits 46 columns; the size now goes on whole.
      {46,
       10,
       {L"Maak het venster minstens 80 x 25 tekens groot", L"(nu 46 x 10).",
        L"Het spel wacht tot het venster groot genoeg", L"is.",
        L"Ctrl+C be\u00EBindigt het spel."}},
      // The sizes stay whole, even where that means a line of one word.
      {12,
       5,
       {L"Maak het", L"venster", L"minstens", L"80 x 25", L"tekens groot", L"(nu 12 x 5).",
        L"Het spel", L"wacht tot", L"het venster", L"groot genoeg", L"is.", L"Ctrl+C",
        L"be\u00EBindigt", L"het spel."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(size_notice_lines(c.cols, c.rows), c.lines) << c.cols << " x " << c.rows;
  }
}

TEST(TerminalSizeNotice, NoLineWiderThanTheWindowButAnUnbreakableSize) {
  for (int cols = 1; cols <= 80; ++cols) {
    const Lines lines = size_notice_lines(cols, 24);
    const std::wstring now = L"(nu " + std::to_wstring(cols) + L" x 24).";
    std::wstring joined;
    for (const std::wstring& line : lines) {
      const bool one_word =
          line == L"80 x 25" || line == now || line.find(L' ') == std::wstring::npos;
      if (!one_word) {
        EXPECT_LE(static_cast<int>(line.size()), cols) << "width " << cols << ": " << line.size();
      }
      EXPECT_FALSE(line.empty()) << "width " << cols;
      joined += line + L"\n";
    }
    EXPECT_NE(joined.find(L"80 x 25"), std::wstring::npos) << "width " << cols;
    EXPECT_NE(joined.find(now), std::wstring::npos) << "width " << cols;
  }
}

}  // namespace
