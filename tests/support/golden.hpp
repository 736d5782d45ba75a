// Golden screens: a screen as 25 lines of glyphs (UTF-8) followed by a line
// "--" and 25 lines of attributes, two hex digits per cell (blink, background,
// foreground: 0x1F is white on blue). Files live in tests/golden/.
#pragma once

#include <optional>
#include <string>

#include "console/console.hpp"

namespace test {

std::string screen_to_golden(const ScreenBuffer& screen);
// The way back: nothing when the text is no golden screen.
std::optional<ScreenBuffer> screen_from_golden(const std::string& text);

// Compares `screen` with tests/golden/<name>.txt cell by cell and fails the
// current test with the differing cells. With GLIM_UPDATE_GOLDEN=1 in the
// environment it writes the file instead (review it against the game's
// drawing before committing: a golden is only as good as its review).
void expect_golden_screen(const ScreenBuffer& screen, const std::string& name);

}  // namespace test
