// Whole rounds of the game on the headless platform, as the game tests play
// them, and the tone renderer's cost per device buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/tones.hpp"
#include "game/game.hpp"
#include "game/state.hpp"
#include "platform/audio/device_feed.hpp"
#include "platform/audio/tone_render.hpp"
#include "platform/headless/headless.hpp"
#include "shell/shell.hpp"

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

// A fresh game state and console on `p`, seeded from `seed_time` as the time
// of day, so that every iteration runs different races.
void fresh_run(platform::Headless& p, std::int64_t seed_time) {
  p.set_time_of_day(seed_time);
  game = GameState{};
  console_attach(p);
}

// One round from the track reset to the end of the payout: ten guilders on
// pair A and two on pair J, then Space. Each iteration seeds the game from a
// different time of day, so the races differ.
void BM_WholeRound(benchmark::State& state) {
  std::int64_t seed_time = 0;
  std::int64_t races = 0;
  for (auto _ : state) {
    platform::Headless p;
    fresh_run(p, seed_time);
    seed_time += 7 * kSecond;
    game_setup();
    draw_race_screen();
    game.capital = 100;
    p.type_when_shown(22, 41, "  Geef Uw inzet",
                      {"a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "j", "j", " "});
    reset_track();
    betting_round();
    if (game.quit_flag == 0) {
      run_race();
      ++races;
    }
    if (game.quit_flag == 0) settle_race();
    benchmark::DoNotOptimize(game.capital);
  }
  if (races != state.iterations()) state.SkipWithError("a round ended without its race");
  state.SetItemsProcessed(state.iterations());
  state.counters["rounds_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeRound)->Unit(benchmark::kMillisecond);

// A whole program run as the whole-game test plays it: menu, one game of
// three rounds ended with Esc, the instructions, and 9.
void BM_WholeProgram(benchmark::State& state) {
  std::int64_t seed_time = 0;
  for (auto _ : state) {
    platform::Headless p;
    fresh_run(p, seed_time);
    seed_time += 11 * kSecond;
    // Keys go in a moment after a screen appears (each screen drops the
    // keys already waiting when it starts).
    struct Cue {
      int row, col;
      const char* text;
      bool shown = false;
      int count = 0;
    };
    Cue menu{20, 30, "Kies een mogelijkheid"};
    Cue prompt{22, 41, "  Geef Uw inzet"};
    Cue pager{3, 6, "INSTRUKTIES"};
    Cue ruin{25, 1, "Druk op een toets"};
    auto appeared = [](Cue& c, const ScreenBuffer& s) {
      bool now = true;
      for (int i = 0; c.text[i] != 0; ++i) {
        now = now && s.at(c.row, c.col + i).ch == static_cast<unsigned char>(c.text[i]);
      }
      const bool edge = now && !c.shown;
      c.shown = now;
      if (edge) ++c.count;
      return edge;
    };
    p.on_present = [&](const ScreenBuffer& s, std::int64_t t) {
      const std::int64_t later = t + 50'000'000;
      if (appeared(menu, s))
        p.type_at(later, {menu.count == 1 ? "2" : menu.count == 2 ? "1" : "9"});
      if (appeared(prompt, s)) {
        if (prompt.count <= 3) {
          p.type_at(later, {"a", "b", "c", " "});
        } else {
          p.type_at(later, {"\x1b"});
        }
      }
      if (appeared(pager, s)) p.type_at(later, {"\x1b"});
      if (appeared(ruin, s)) p.type_at(later, {"x"});
    };
    p.set_time_limit(p.now_ns() + 3600 * kSecond);
    run_program();
    p.on_present = nullptr;
    if (!p.ended()) state.SkipWithError("the program did not end");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeProgram)->Unit(benchmark::kMillisecond);

// One 256-sample device buffer (5.3 ms of sound at 48000 Hz) rendered from
// the tone queue, as the sound device's callback does it.
platform::Headless* virtual_platform = nullptr;
std::int64_t virtual_now() {
  return virtual_platform->now_ns();
}

void render_buffers(benchmark::State& state, int freq) {
  platform::Headless p;
  virtual_platform = &p;
  platform::DeviceFeed feed(platform::kAudioRate, 256, &virtual_now, false);
  console_attach(p, feed);
  std::vector<std::int16_t> buffer(256);
  const std::uint16_t divisor = freq > 0 ? static_cast<std::uint16_t>(1193182 / freq) : 0;
  for (auto _ : state) {
    if (freq > 0) {
      const bool low =
          sound::queue().locked([](sound::TonePlayer& pl) { return pl.waiting() < 2; });
      if (low) console_detail::tone_enqueue({divisor, 100000, 0});
    }
    feed.fill(buffer.data(), buffer.size());
    p.sleep_until(p.now_ns() + 256 * 1'000'000'000LL / platform::kAudioRate);
    benchmark::DoNotOptimize(buffer.data());
  }
  console_attach(p);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
  // Seconds of sound rendered per second of one core.
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 256.0 / 48000.0, benchmark::Counter::kIsRate);
}
void BM_RenderBufferSilence(benchmark::State& state) {
  render_buffers(state, 0);
}
void BM_RenderBuffer100Hz(benchmark::State& state) {
  render_buffers(state, 100);
}
void BM_RenderBuffer3000Hz(benchmark::State& state) {
  render_buffers(state, 3000);
}
BENCHMARK(BM_RenderBufferSilence);
BENCHMARK(BM_RenderBuffer100Hz);
BENCHMARK(BM_RenderBuffer3000Hz);

}  // namespace

BENCHMARK_MAIN();
