// Tones: sound_tone, key_beep, and the two ways the player is driven. With a
// sound device its callback thread plays the units as it renders them; with
// none (the headless platform, or a terminal without sound) the console plays
// them on the platform clock whenever it looks at the queue, and its waits
// sleep until the computed end of what is playing.
#include <chrono>
#include <cmath>
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/tones.hpp"
#include "platform/platform.hpp"

namespace {

// A device that has not played a unit for this long has stopped: waits on
// it give up, and tones go to the log only, so the game never hangs on a
// lost device.
constexpr std::chrono::milliseconds kDeviceStall{500};

struct SoundState {
  bool device_drives_player = false;
  bool device_stalled = false;
  std::vector<console_detail::ToneEntry> log;
};

SoundState& snd() {
  static SoundState state;
  return state;
}

// Clock-driven: every unit that has started by now has been played.
void catch_up_to_clock() {
  const std::uint64_t target = tones::unit_of_ns(console_detail::clock_now_ns()) + 1;
  tones::queue().locked([target](tones::TonePlayer& p) {
    if (target > p.pos()) p.advance(target - p.pos(), [](const tones::ToneSegment&) {});
    return 0;
  });
}

// Waits until the player's state satisfies a condition. `need(player)`
// gives 0 once it holds, else a number of units the player must play at
// least before it can hold. Clock-driven, it sleeps until the start of the
// last of those units; device-driven, the device thread wakes it. Returns
// false only when the device has stopped.
template <class Need>
bool wait_for_player(Need&& need) {
  SoundState& s = snd();
  if (s.device_drives_player) {
    auto holds = [&](const tones::TonePlayer& p) { return need(p) == 0; };
    if (s.device_stalled) return tones::queue().locked(holds);
    if (!tones::queue().wait(holds, kDeviceStall)) s.device_stalled = true;
    return !s.device_stalled;
  }
  for (;;) {
    catch_up_to_clock();
    std::uint64_t pos = 0;
    const std::uint64_t n = tones::queue().locked([&](tones::TonePlayer& p) {
      pos = p.pos();
      return need(p);
    });
    if (n == 0) return true;
    console_detail::clock_sleep_until(tones::unit_start_ns(pos + n - 1));
  }
}

}  // namespace

namespace tones {

void enqueue(const ToneEntry& e) {
  // Room comes when the sounding entry ends and the player takes the next.
  wait_for_player(
      [](const TonePlayer& p) -> std::uint64_t { return p.full() ? p.current_left() + 1 : 0; });
  queue().locked([&e](TonePlayer& p) {
    if (!p.full()) p.push(e);  // full only when the device has stopped
    return 0;
  });
  if (recording()) snd().log.push_back(e);
}

void wait_until_left_at_most(std::uint64_t units) {
  // current_left() counts the units not yet begun; the one playing now is
  // partly left too, so at most `units` are left once fewer have not begun.
  wait_for_player([units](const TonePlayer& p) -> std::uint64_t {
    if (p.waiting() == 0 && p.current_left() < units) return 0;
    if (p.total_left() >= units) return p.total_left() - units + 1;
    return p.current_left() + 1;
  });
}

}  // namespace tones

namespace console_detail {

const std::vector<ToneEntry>& tone_log() {
  return snd().log;
}

const std::vector<PlayedEntry>& tone_timeline() {
  return tones::queue().locked(
      [](tones::TonePlayer& p) -> const std::vector<PlayedEntry>& { return p.timeline(); });
}

void sound_reset(bool device_drives_player) {
  SoundState& s = snd();
  s.device_drives_player = device_drives_player;
  s.device_stalled = false;
  s.log.clear();
  tones::music_reset();
  // A device counts its units from its own start; the clock from boot.
  tones::queue().reset(device_drives_player ? 0 : tones::unit_of_ns(clock_now_ns()) + 1);
}

void sound_hold(bool held) {
  // A clock-driven player stands still with the console's clock anyway; a
  // device goes on asking for samples and gets silence meanwhile.
  tones::queue().locked([held](tones::TonePlayer& p) {
    p.set_held(held);
    return 0;
  });
}

void sound_catch_up() {
  if (!snd().device_drives_player) catch_up_to_clock();
}

void sound_wait_idle() {
  // Idle once the unit after the last entry's last unit has begun.
  wait_for_player([](const tones::TonePlayer& p) -> std::uint64_t {
    return p.idle() ? 0 : p.total_left() + 1;
  });
}

}  // namespace console_detail

void sound_tone(int freq, double ticks) {
  if (freq < 37) console_fault("tone frequency " + std::to_string(freq) + " Hz below 37 Hz");
  if (!(ticks >= 0 && ticks <= 67108864)) {
    console_fault("tone duration of " + std::to_string(ticks) + " ticks outside 0..67108864");
  }
  // Above the timer's own rate the divisor would come out 0; 1 is the
  // highest pitch the timer makes.
  const int divisor = freq > tones::kTimerHz ? 1 : static_cast<int>(tones::kTimerHz / freq);
  // nearbyint rounds an exact half to the even neighbour.
  auto units = static_cast<std::uint32_t>(std::nearbyint(ticks * 32));
  if (units == 0) units = 1;
  console_detail::sound_catch_up();
  tones::enqueue({static_cast<std::uint16_t>(divisor), units, 0});
}

void key_beep() {
  sound_tone(100, 2);
}
