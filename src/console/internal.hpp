// Hooks between the parts of the console; not for the game.
#pragma once

#include <cstdint>
#include <vector>

#include "console/console.hpp"

namespace platform {
class Platform;
}
namespace sound {
class Driver;
}

namespace console_detail {

// The platform the console is attached to (attach.cpp); attached_platform
// is null before the first console_attach.
platform::Platform& platform();
platform::Platform* attached_platform();

// The text screen, its cursor and colour as the console holds them
// (screen.cpp); `dirty` when the next present has something new to show.
struct ScreenState {
  ScreenBuffer screen;
  CursorState cursor;
  std::uint8_t attr = 7;
  bool dirty = true;
};
ScreenState& screen_state();
// Blank, light grey on black, the cursor at 1,1, as at program start.
void screen_reset();
// The cursor to the start of the next line, scrolling rows 1-24 below row 24.
void next_line();

// The keys offered and the sentences announced (announcements.cpp): sent to
// the platform after the present of their screen.
void announcements_reset();
void announcements_send();

// The keyboard buffer emptied and connected to the platform as its key sink
// (key_queue.cpp).
void key_queue_reset(platform::Platform& platform);

// One entry of the tone queue: the timer divisor (the speaker sounds at
// 1193182 / divisor Hz), the sounding time and the silent time after it, in
// tone units of 2048 / 1193182 s.
struct ToneEntry {
  std::uint16_t divisor = 0;
  std::uint32_t sound_units = 0;
  std::uint16_t silent_units = 0;
  bool operator==(const ToneEntry&) const = default;
};

// Whether queued and played entries are kept for tone_log and tone_timeline.
// Off at start, and nothing in the program reads them: tests turn it on.
void set_tone_recording(bool on);

// Every entry queued since the console was attached, in order (for tests).
const std::vector<ToneEntry>& tone_log();

// One entry as the player played it: the tone unit it started in (units of
// 2048 / 1193182 s on the sound clock, whatever the driver; a device sounds
// it a fixed latency later), its divisor (0 for a rest) and how long it
// sounded and kept silent.
struct PlayedEntry {
  std::uint64_t start_unit = 0;
  std::uint16_t divisor = 0;
  std::uint32_t units_sounded = 0;
  std::uint32_t units_silent = 0;
  bool operator==(const PlayedEntry&) const = default;
};

// A copy of every entry the player has taken since the console was attached,
// in order, taken under the player's lock.
std::vector<PlayedEntry> tone_timeline();

// Appends one entry to the tone queue, waiting while 32 entries wait, and
// logs it. An entry that reaches an idle player starts at the next unit
// boundary of the sound clock (or at the tick a delay just ended on).
void tone_enqueue(const ToneEntry& e);
// Waits until nothing waits and the sounding entry has at most `units` left.
void tone_wait_until_left_at_most(std::uint64_t units);
// Back to the music settings at program start.
void music_reset();

// Tone side, implemented with the tone queue and player.
void sound_reset(sound::Driver& driver);
// Plays the player up to the present.
void sound_catch_up();
// Waits until every queued tone has been played.
void sound_wait_idle();
// A delay ended on the tick boundary at `t_ns` (console clock): a tone queued
// right after it belongs to that moment, even when the thread woke a little
// late, so tones paced by delays keep their spacing to the unit.
void sound_paced_to(std::int64_t t_ns);
// Waits until every queued tone has been played and has left the device.
void sound_play_out();
// Holds the tone player where it stands, or lets it go on from there. While
// held nothing sounds and the sound clock stands still, so the tones go on
// where they were: the held entry keeps what was left of it, and those
// waiting follow it as before. Called by the game thread.
void sound_hold(bool held);

// Clock ticks (65536 / 1193182 s) of a monotonic time, and the first
// nanosecond of a tick; exact integer arithmetic, never early.
std::int64_t tick_of(std::int64_t t_ns);
std::int64_t tick_start_ns(std::int64_t tick);

// The console's clock: the platform's monotonic time less every stretch in
// which the game was held because the platform could not show it. Delays,
// the tick count and the clock-driven tone player all run on it, so a held
// game goes on from where it stood, with no catch-up.
std::int64_t clock_now_ns();
// Sleeps until `t_ns` on the console's clock, holding the game meanwhile
// whenever the display is not available.
void clock_sleep_until(std::int64_t t_ns);
// While the platform cannot show the game: the clock stands still, the sound
// holds, typed keys are dropped and Ctrl+C ends the program. Returns at once
// when the display is available; true when it held.
bool hold_while_hidden();
// How long a wait for a player that is held sleeps between two looks when
// nothing wakes it earlier: a few looks a second. (A held game itself waits
// with no deadline: the display coming back wakes it.)
inline constexpr std::int64_t kHeldLookNs = 250'000'000;
// Back to a clock that has never been held.
void clock_reset();
// How long the game has been held since the console was attached.
std::int64_t held_ns();

void random_reset();

// Scripted draws for tests: random_unit returns these first, in order, then
// goes on with the generator.
void random_script(const std::vector<double>& values);
// How many draws random_unit has made since the console was attached.
std::uint64_t random_draw_count();

// The game waited (a delay) or drew something new: an empty key poll after
// it returns at once.
void note_wait();

}  // namespace console_detail
