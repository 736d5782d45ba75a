// Screens of the game as the headless platform shows them, for the window's
// screenshots and checks: the title screen with the menu, a race under way,
// and the payout with the winning row flashing. The headless clock and time
// of day make each the same every run.
#pragma once

#include <optional>
#include <string>

#include "console/console.hpp"

namespace tools {

// "title", "race" or "payout"; nothing for another name or when the game
// never showed the screen.
std::optional<ScreenBuffer> headless_screen(const std::string& name);

// A golden screen file (support/golden.hpp) as a screen; nothing when the
// file is missing or is no golden screen.
std::optional<ScreenBuffer> read_golden_screen(const std::string& path);

}  // namespace tools
