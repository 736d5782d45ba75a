/*
 * Settles rows and columns separately, each from the first positive source: kernel, environment,
 * the terminal's answer, then the fallback. Zero or less means unknown, so unusable text falls
 * through to the next source.
 */
#include "platform/terminal/screen_size.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace platform {

namespace {

// A positive whole number, as LINES and COLUMNS hold it; 0 for anything else.
int positive_number(const char* text) {
  if (text == nullptr) return 0;
  int value = 0;
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value);
  // Digits must reach the end: "80x" gives 0, as does a number too large for int.
  if (error != std::errc{} || rest != end || value <= 0) return 0;
  return value;
}

int first_known(int kernel, int environment, int answered, int fallback) {
  for (int v : {kernel, environment, answered}) {
    if (v > 0) return v;
  }
  return fallback;
}

}  // namespace

TerminalSize known_size(TerminalSize kernel, const char* lines, const char* columns,
                        std::optional<TerminalSize> answered) {
  const TerminalSize asked = answered.value_or(TerminalSize{});
  return TerminalSize{
      first_known(kernel.rows, positive_number(lines), asked.rows, kFallbackSize.rows),
      first_known(kernel.cols, positive_number(columns), asked.cols, kFallbackSize.cols)};
}

// One missing dimension is enough: kernel rows 0 and cols 80 with LINES unset give true.
bool size_unknown(TerminalSize kernel, const char* lines, const char* columns) {
  return (kernel.rows <= 0 && positive_number(lines) == 0) ||
         (kernel.cols <= 0 && positive_number(columns) == 0);
}

// Zero or negative sizes become 1, larger ones stop at the drawn maximum.
TerminalSize drawn_size(TerminalSize size) {
  return TerminalSize{std::clamp(size.rows, 1, kMaxDrawnRows),
                      std::clamp(size.cols, 1, kMaxDrawnCols)};
}

}  // namespace platform
