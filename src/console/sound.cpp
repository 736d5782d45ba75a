// Placeholder until the tone queue and player land.
#include "console/console.hpp"
#include "console/internal.hpp"

#include <cmath>

namespace {
std::vector<console_detail::ToneEntry>& log() {
  static std::vector<console_detail::ToneEntry> entries;
  return entries;
}
}  // namespace

namespace console_detail {
const std::vector<ToneEntry>& tone_log() { return log(); }
void sound_reset(bool) { log().clear(); }
void sound_catch_up() {}
void sound_wait_idle() {}
}  // namespace console_detail

void sound_tone(int freq, double ticks) {
  if (freq < 37) console_fault("tone frequency below 37 Hz");
  if (!(ticks >= 0 && ticks <= 67108864)) console_fault("tone duration outside 0..67108864 ticks");
  auto units = static_cast<std::uint32_t>(std::nearbyint(ticks * 32));
  if (units == 0) units = 1;
  log().push_back({static_cast<std::uint16_t>(1193182 / freq), units, 0});
}
void key_beep() { sound_tone(100, 2); }
void music_play(const Text&) {}
