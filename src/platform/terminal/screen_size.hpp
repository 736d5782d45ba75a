// The size the terminal game plays in. The kernel's size of the terminal
// counts; where it knows none (0 x 0, as some serial lines and emulators
// report), LINES and COLUMNS, then the terminal's own answer, then 80 x 25.
// Whatever the source says, curses is never given more than kMaxDrawnRows x
// kMaxDrawnCols: the game needs 80 x 25, and curses keeps several copies of
// every cell (and its coordinates are 16-bit), so a terminal of tens of
// thousands of columns is drawn into its top-left 1000 x 1000 cells, the
// screen in their middle.
#pragma once

#include <optional>

namespace platform {

struct TerminalSize {
  int rows = 0;
  int cols = 0;
  bool operator==(const TerminalSize&) const = default;
};

inline constexpr int kMaxDrawnRows = 1000;
inline constexpr int kMaxDrawnCols = 1000;
// Where nothing tells the size.
inline constexpr TerminalSize kFallbackSize{25, 80};

// The terminal's size, each dimension from the first source that knows it:
// `kernel` (0 for unknown), the environment's `env_lines` and `env_columns` (a
// positive number, else ignored; null when unset), then `answered` (the
// terminal's reply to the cursor-position probe, where one came), then
// kFallbackSize.
TerminalSize known_size(TerminalSize kernel, const char* env_lines, const char* env_columns,
                        std::optional<TerminalSize> answered = std::nullopt);

// Whether a dimension is known neither from `kernel` nor from the
// environment: then the terminal is asked.
bool size_unknown(TerminalSize kernel, const char* env_lines, const char* env_columns);

// `size` as curses gets it: each dimension at least 1 and at most the bound.
TerminalSize drawn_size(TerminalSize size);

}  // namespace platform
