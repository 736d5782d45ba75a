#include "platform/web/web_audio.hpp"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "console/internal.hpp"
#include "console/tones.hpp"
#include "platform/audio/tone_render.hpp"

// Float samples to the worklet (the page copies them out of module memory).
EM_JS(void, glim_js_audio_samples, (const std::int16_t* samples, int n),
      { Module.page.audioSamples(HEAP16.subarray(samples >> 1, (samples >> 1) + n)); });

namespace {

// After this much silence with nothing left to play, silence is no longer
// sent: the worklet runs dry and waits for the next sound.
constexpr std::uint64_t kQuietAfterUnits = 175;  // about 0.3 s
// Units the page may fall behind (a hidden tab, a stalled page) before the
// sound skips ahead instead of playing late.
constexpr std::uint64_t kMaxBacklogUnits = 150;  // about 0.26 s

struct Audio {
  bool running = false;
  std::int64_t rate = 0;
  std::unique_ptr<platform::ToneRenderer> renderer;
  // Units before this one have been passed to the renderer.
  std::uint64_t emitted = 0;
  // Entries of the timeline that end before `emitted` are done.
  std::size_t next_entry = 0;
  // Consecutive silent units with an idle player, and whether silence is
  // being held back.
  std::uint64_t silent_units = 0;
  bool quiet = true;
  std::vector<std::int16_t> buffer;
};

Audio& audio() {
  static Audio a;
  return a;
}

std::uint64_t entry_end(const console_detail::PlayedEntry& e) {
  return e.start_unit + e.units_sounded + e.units_silent;
}

// Passes units [emitted, pos) to the renderer: what the player's timeline
// says sounded in each of them.
void emit_units(Audio& a, std::uint64_t pos) {
  const std::vector<console_detail::PlayedEntry>& timeline = console_detail::tone_timeline();
  while (a.emitted < pos) {
    while (a.next_entry < timeline.size() && entry_end(timeline[a.next_entry]) <= a.emitted) {
      ++a.next_entry;
    }
    tones::ToneSegment seg{a.emitted, 0, 0};
    std::uint64_t until = pos;
    if (a.next_entry < timeline.size()) {
      const console_detail::PlayedEntry& e = timeline[a.next_entry];
      if (e.start_unit > a.emitted) {
        until = std::min(pos, e.start_unit);
      } else if (a.emitted < e.start_unit + e.units_sounded) {
        seg.divisor = e.divisor;
        until = std::min(pos, e.start_unit + e.units_sounded);
      } else {
        until = std::min(pos, entry_end(e));
      }
    }
    seg.units = until - a.emitted;
    a.renderer->push(seg);
    a.silent_units = seg.divisor == 0 ? a.silent_units + seg.units : 0;
    a.emitted = until;
  }
}

}  // namespace

namespace web {

void audio_start(std::int64_t rate) {
  Audio& a = audio();
  a.running = true;
  a.rate = rate;
  a.renderer.reset();
}

void audio_pump(std::int64_t now_ns) {
  Audio& a = audio();
  if (!a.running) return;
  // The same catch-up as the console's clock-driven player: every unit that
  // has started by now has been played.
  const std::uint64_t target = tones::unit_of_ns(now_ns) + 1;
  bool idle = false;
  const std::uint64_t pos = tones::queue().locked([&](tones::TonePlayer& p) {
    if (target > p.pos()) p.advance(target - p.pos(), [](const tones::ToneSegment&) {});
    idle = p.idle();
    return p.pos();
  });
  if (!a.renderer || pos - a.emitted > kMaxBacklogUnits) {
    a.renderer = std::make_unique<platform::ToneRenderer>(a.rate, pos);
    a.emitted = pos;
    a.quiet = true;
    return;
  }
  emit_units(a, pos);

  // Everything covered, less the lookahead the renderer's end ramp needs.
  const std::uint64_t covered = a.renderer->covered_end();
  const std::uint64_t ramp = a.renderer->ramp_samples();
  if (covered < a.renderer->sample_pos() + ramp) return;
  const std::size_t n = static_cast<std::size_t>(covered - ramp - a.renderer->sample_pos());
  if (n == 0) return;
  a.buffer.resize(n);
  a.renderer->render(a.buffer.data(), n);

  std::size_t from = 0;
  if (a.quiet) {
    // Held back silence stays held back; the sound starts with its first
    // sample, and the worklet's prebuffer sets it going.
    while (from < n && a.buffer[from] == 0) ++from;
    if (from < n) a.quiet = false;
  }
  if (from < n) glim_js_audio_samples(a.buffer.data() + from, static_cast<int>(n - from));
  if (idle && a.silent_units >= kQuietAfterUnits) a.quiet = true;
}

}  // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void glim_audio_start(int rate) {
  web::audio_start(rate);
}
