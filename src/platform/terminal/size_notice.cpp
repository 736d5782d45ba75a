/*
 * Builds the notice by filling a line word by word and flushing it when the next word would not
 * fit or the sentence ends.
 */
#include "platform/terminal/size_notice.hpp"

namespace platform {

std::vector<std::wstring> size_notice_lines(int cols, int rows) {
  // A no-break space holds a size together while wrapping; shown as a space.
  const std::wstring now =
      L"(nu\u00A0" + std::to_wstring(cols) + L"\u00A0x\u00A0" + std::to_wstring(rows) + L").";
  const std::wstring sentences[] = {
      L"Maak het venster minstens 80\u00A0x\u00A025 tekens groot " + now,
      L"Het spel wacht tot het venster groot genoeg is.",
      L"Ctrl+C be\u00EBindigt het spel.",
  };
  std::vector<std::wstring> lines;
  std::wstring line;
  auto flush = [&] {
    for (wchar_t& c : line) {
      if (c == L'\u00A0') c = L' ';
    }
    lines.push_back(line);
    line.clear();
  };
  for (const std::wstring& sentence : sentences) {
    std::size_t pos = 0;
    while (pos < sentence.size()) {
      std::size_t end = sentence.find(L' ', pos);
      if (end == std::wstring::npos) end = sentence.size();
      const std::wstring word = sentence.substr(pos, end - pos);
      pos = end + 1;
      // The 1 is the space between: at 15 columns "Ctrl+C" (6) and "beëindigt" (9) need 16, so the
      // line is flushed. An empty line is not flushed here, so a word wider than the window gets a
      // line of its own with no blank one before it.
      if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > cols) flush();
      if (!line.empty()) line += L' ';
      line += word;
    }
    flush();
  }
  return lines;
}

}  // namespace platform
