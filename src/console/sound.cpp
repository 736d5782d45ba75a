// Tones: sound_tone, key_beep, and the player on the sound clock. The console
// plays the queue up to the present whenever it looks at it and hands every
// stretch to the sound driver; its waits sleep until the computed moment on
// the platform clock, so they never depend on a device.
#include <cmath>
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/port.hpp"
#include "console/sound_driver.hpp"
#include "console/tones.hpp"

namespace {

class NoDevice final : public sound::Driver {
 public:
  void played(const sound::ToneSegment&) override {}
};

struct SoundState {
  sound::Driver* driver = &sound::no_device();
  // The tick boundary the last delay ended on (console clock).
  bool paced = false;
  std::int64_t paced_ns = 0;
  std::vector<console_detail::ToneEntry> log;
};

SoundState& snd() {
  static SoundState state;
  return state;
}

// The unit the player plays next once every unit begun by now is played.
std::uint64_t present_unit() {
  return sound::unit_of_ns(sound::queue().sound_time(console_detail::platform().now_ns())) + 1;
}

// The stamp of a tone that reaches an idle player now: the next unit
// boundary after the present, or after the delay that ended just before. A
// tone queued within the tick a delay ended on belongs to the start of that
// tick: a game thread that woke late, or was held up on its way to the tone,
// does not move it to a later unit. (A player that a later look has already
// played past the stamp starts it at once instead.)
std::uint64_t stamp_unit() {
  const std::int64_t now = sound::queue().sound_time(console_detail::platform().now_ns());
  const SoundState& s = snd();
  const bool paced = s.paced && s.paced_ns <= now &&
                     console_detail::tick_of(now) == console_detail::tick_of(s.paced_ns);
  return sound::unit_of_ns(paced ? s.paced_ns : now) + 1;
}

sound::Source::State state_of(const sound::TonePlayer& p) {
  return {p.idle(), p.held()};
}

// The driver's plan afresh: void from where the player stands, then all it
// will play from there (nothing while held). Under the player's lock.
void plan_all(const sound::TonePlayer& p) {
  sound::Driver& d = *snd().driver;
  d.plan_from(p.pos(), sound::queue().held_ns());
  if (!p.held()) p.upcoming([&d](const sound::ToneSegment& s) { d.planned(s); });
}

// A plan the driver lost is handed over again at the console's next look.
void plan_if_lost(const sound::TonePlayer& p) {
  if (snd().driver->plan_lost()) plan_all(p);
}

// The player as the attached driver sees it.
class QueueSource final : public sound::Source {
 public:
  std::int64_t sound_time(std::int64_t platform_ns) const override {
    return sound::queue().sound_time(platform_ns);
  }
  State play_until(std::uint64_t unit) override {
    return sound::queue().locked([unit](sound::TonePlayer& p) {
      p.play_until(unit);
      return state_of(p);
    });
  }
  State catch_up() override {
    return sound::queue().locked([](sound::TonePlayer& p) {
      p.play_until(stamp_unit());
      plan_if_lost(p);
      return state_of(p);
    });
  }
  State state() override {
    return sound::queue().locked([](sound::TonePlayer& p) { return state_of(p); });
  }
};

QueueSource& source() {
  // Never destroyed, as the queue: a driver may still hold it while the
  // program exits.
  static QueueSource* const s = new QueueSource;
  return *s;
}

// Waits until the player's state satisfies a condition. `need(player)`
// gives 0 once it holds, else a number of units the player must play at
// least before it can hold; the wait sleeps until the start of the last of
// those units and looks again.
template <class Need>
void wait_for_player(Need&& need) {
  platform::Platform& platform = console_detail::platform();
  for (;;) {
    bool held = false;
    std::uint64_t pos = 0;
    const std::uint64_t n = sound::queue().locked([&](sound::TonePlayer& p) -> std::uint64_t {
      // Nothing is played ahead when the condition holds already: a tone
      // queued next keeps its stamp.
      plan_if_lost(p);
      if (need(static_cast<const sound::TonePlayer&>(p)) == 0) return 0;
      p.play_until(present_unit());
      held = p.held();
      pos = p.pos();
      return need(p);
    });
    if (n == 0) return;
    if (held) {
      // Only the end of the hold lets the player go on (hold_while_hidden,
      // which holds and lets go on this thread): look again a few times a
      // second.
      platform.wait_input(platform.now_ns() + console_detail::kHeldLookNs);
      continue;
    }
    // The sound clock is the console's clock (both leave out the time held).
    console_detail::clock_sleep_until(sound::unit_start_ns(pos + n - 1));
  }
}

}  // namespace

namespace sound {
Driver& no_device() {
  static NoDevice driver;
  return driver;
}
}  // namespace sound

namespace console_detail {

void tone_enqueue(const ToneEntry& e) {
  using sound::queue;
  using sound::TonePlayer;
  // Room comes when the sounding entry ends and the player takes the next.
  wait_for_player(
      [](const TonePlayer& p) -> std::uint64_t { return p.full() ? p.current_left() + 1 : 0; });
  const bool was_idle = queue().locked([&e](TonePlayer& p) {
    // Every unit begun by the stamp is played, so an idle player takes the
    // entry at the stamp's unit (or at once, where the player has already
    // played past it).
    p.play_until(stamp_unit());
    const bool idle = p.idle();
    // It plays after everything before it; a held player plans it at the
    // resume.
    const std::uint64_t start = p.pos() + p.total_left();
    p.push(e);
    if (p.held()) return idle;
    if (snd().driver->plan_lost()) {
      plan_all(p);
    } else {
      sound::Driver& d = *snd().driver;
      if (e.sound_units > 0) d.planned({start, e.divisor, e.sound_units});
      if (e.silent_units > 0) d.planned({start + e.sound_units, 0, e.silent_units});
    }
    return idle;
  });
  if (was_idle) snd().driver->wake();
  if (sound::recording()) snd().log.push_back(e);
}

void tone_wait_until_left_at_most(std::uint64_t units) {
  // current_left() counts the units not yet begun; the one playing now is
  // partly left too, so at most `units` are left once fewer have not begun.
  wait_for_player([units](const sound::TonePlayer& p) -> std::uint64_t {
    if (p.waiting() == 0 && p.current_left() < units) return 0;
    if (p.total_left() >= units) return p.total_left() - units + 1;
    return p.current_left() + 1;
  });
}

const std::vector<ToneEntry>& tone_log() {
  return snd().log;
}

std::vector<PlayedEntry> tone_timeline() {
  return sound::queue().locked([](sound::TonePlayer& p) { return p.timeline(); });
}

void sound_reset(sound::Driver& driver) {
  SoundState& s = snd();
  s.driver = &driver;
  s.paced = false;
  s.log.clear();
  music_reset();
  sound::queue().reset(0, nullptr);
  const std::uint64_t first = present_unit();
  sound::queue().reset(first, &driver);
  driver.attached(source(), first);
}

void sound_catch_up() {
  // Up to the stamp a tone queued now would get, no further.
  source().catch_up();
}

void sound_wait_idle() {
  // Idle once the unit after the last entry's last unit has begun.
  wait_for_player([](const sound::TonePlayer& p) -> std::uint64_t {
    return p.idle() ? 0 : p.total_left() + 1;
  });
}

void sound_paced_to(std::int64_t t_ns) {
  snd().paced = true;
  snd().paced_ns = t_ns;
}

void sound_play_out() {
  sound_wait_idle();
  snd().driver->wait_until_heard();
}

void sound_hold(bool held) {
  const bool resumed_with_sound = sound::queue().locked([held](sound::TonePlayer& p) {
    if (held) p.play_until(present_unit());
    // On resume the console's clock has left out the time held: so does
    // the sound clock, and the plan carries it to a device.
    sound::queue().hold(p, held, held_ns());
    // Held, nothing planned from here plays; resumed, all of it is planned
    // again from here.
    plan_all(p);
    return !held && !p.idle();
  });
  if (resumed_with_sound) snd().driver->wake();
}

}  // namespace console_detail

void sound_tone(int freq, double ticks) {
  if (freq < 37) console_fault("tone frequency " + std::to_string(freq) + " Hz below 37 Hz");
  if (!(ticks >= 0 && ticks <= 67108864)) {
    console_fault("tone duration of " + std::to_string(ticks) + " ticks outside 0..67108864");
  }
  // Above the timer's own rate the divisor would come out 0; 1 is the
  // highest pitch the timer makes.
  const int divisor = freq > sound::kTimerHz ? 1 : static_cast<int>(sound::kTimerHz / freq);
  // nearbyint rounds an exact half to the even neighbour.
  auto units = static_cast<std::uint32_t>(std::nearbyint(ticks * 32));
  if (units == 0) units = 1;
  console_detail::tone_enqueue({static_cast<std::uint16_t>(divisor), units, 0});
}

void key_beep() {
  sound_tone(100, 2);
}
