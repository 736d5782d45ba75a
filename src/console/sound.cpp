// Placeholder until the tone queue and player land.
#include "console/console.hpp"
#include "console/internal.hpp"

namespace console_detail {
void sound_reset(bool) {}
void sound_catch_up() {}
void sound_wait_idle() {}
}  // namespace console_detail

void sound_tone(int freq, double ticks) {
  if (freq < 37) console_fault("tone frequency below 37 Hz");
  if (!(ticks >= 0 && ticks <= 67108864)) console_fault("tone duration outside 0..67108864 ticks");
}
void key_beep() { sound_tone(100, 2); }
void music_play(const Text&) {}
