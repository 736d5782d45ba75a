// Sound measurements: every tone the game plays, rendered the way the sound
// device renders it (the tone queue played by the device's feed into
// 256-sample buffers, on virtual time), or read from a recording of the real program made by
// SDL's disk driver; each tone's length in samples against the unit grid,
// the hand-overs between back-to-back tones, and the purity of the 3000 Hz
// tone.
//
//   glim_sound_bench                     renders the game's tones and measures them
//   glim_sound_bench --recording FILE    measures a recording (16-bit mono, 48000 Hz)
//
// Prints the figures, then "goal ...: met" or "MISSED" lines. Exits non-zero
// only when the measurement itself fails (no tones found, unreadable file).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/tones.hpp"
#include "platform/audio/device_feed.hpp"
#include "platform/audio/tone_render.hpp"
#include "platform/headless/headless.hpp"
#include "sound_analysis.hpp"

namespace {

constexpr std::int64_t kRate = platform::kAudioRate;
constexpr std::size_t kBuffer = 256;

// The device's clock: the headless platform's virtual time, which each
// buffer moves on by its length.
platform::Headless* virtual_platform = nullptr;
std::int64_t virtual_now() {
  return virtual_platform->now_ns();
}

// Renders device buffers until the player is idle and `silence_ms` of
// silence has followed.
void render_until_idle(platform::DeviceFeed& feed, std::vector<std::int16_t>& out, int silence_ms) {
  std::int16_t buf[kBuffer];
  std::size_t quiet = 0;
  const std::size_t want = static_cast<std::size_t>(silence_ms) * kRate / 1000;
  while (quiet < want) {
    feed.fill(buf, kBuffer);
    virtual_platform->sleep_until(virtual_platform->now_ns() +
                                  static_cast<std::int64_t>(kBuffer) * 1'000'000'000 / kRate);
    // The game's thread looks at the queue (it alone plays the player).
    console_detail::sound_catch_up();
    const bool idle = sound::queue().locked([](sound::TonePlayer& p) { return p.idle(); });
    const bool silent = std::all_of(buf, buf + kBuffer, [](std::int16_t v) { return v == 0; });
    out.insert(out.end(), buf, buf + kBuffer);
    quiet = idle && silent ? quiet + kBuffer : 0;
  }
}

bool report(const char* title, const std::vector<std::int16_t>& samples, int expected_tones) {
  const std::vector<bench::MeasuredTone> tones = bench::find_tones(samples, kRate);
  const bench::ToneReport r = bench::check_tones(tones, kRate);
  std::printf("%s: %zu samples, %d tones found\n", title, samples.size(), r.tones);
  for (const std::string& l : r.lines) std::printf("%s\n", l.c_str());
  std::printf("  back-to-back hand-overs: %d, with a gap: %d (longest gap %d samples)\n", r.joins,
              r.joins_with_gap, r.worst_gap_samples);
  const bool lengths_ok = r.tones > 0 && r.exact == r.tones && r.unknown == 0 &&
                          (expected_tones < 0 || r.tones == expected_tones);
  std::printf("RESULT %s.tones=%d\nRESULT %s.exact=%d\nRESULT %s.unknown=%d\n", title, r.tones,
              title, r.exact, title, r.unknown);
  std::printf("RESULT %s.joins=%d\nRESULT %s.joins_with_gap=%d\nRESULT %s.worst_gap_samples=%d\n",
              title, r.joins, title, r.joins_with_gap, title, r.worst_gap_samples);
  std::printf("goal %s: every tone's length exact to the sample: %s\n", title,
              lengths_ok ? "met" : "MISSED");
  std::printf("goal %s: no gap between back-to-back tones: %s\n", title,
              r.joins > 0 && r.joins_with_gap == 0 ? "met" : "MISSED");
  return r.tones > 0;
}

int render_mode() {
  platform::Headless p;
  virtual_platform = &p;
  platform::DeviceFeed feed(kRate, kBuffer, &virtual_now, false);
  console_attach(p, feed);
  std::vector<std::int16_t> samples;
  render_until_idle(feed, samples, 20);

  // Each group as the game queues it, with silence after it.
  const std::vector<std::function<void()>> groups = {
      [] { key_beep(); },
      [] {
        sound_tone(750, 5);
        sound_tone(500, 5);
        sound_tone(250, 5);
      },
      [] { sound_tone(500, 0.2); },
      [] { sound_tone(500, 0.2); },
      [] {
        sound_tone(700, 0.3);
        sound_tone(1000, 0.3);
      },
      [] {
        sound_tone(200, 0.3);
        sound_tone(300, 0.3);
      },
      [] { sound_tone(1000, 0.2); },
      [] { sound_tone(2000, 0.2); },
      [] { sound_tone(3000, 0.2); },
      [] { music_play("MB ML O1 gfedc"); },
  };
  int silence_ms = 37;  // varies, so the groups start at different units
  for (const auto& g : groups) {
    g();
    render_until_idle(feed, samples, silence_ms);
    silence_ms += 13;
  }
  const int expected = 1 + 3 + 1 + 1 + 2 + 2 + 1 + 1 + 1 + 5;
  const bool ok = report("rendered", samples, expected);

  // A long 3000 Hz tone: the strongest component that is not one of its odd
  // harmonics, over a steady stretch away from the ramps.
  std::vector<std::int16_t> long_tone;
  sound_tone(3000, 40);
  render_until_idle(feed, long_tone, 10);
  const double f0 = 1193182.0 / (1193182 / 3000);
  const bench::Spur s = bench::strongest_spur(long_tone, kRate, f0);
  std::printf(
      "3000 Hz tone (%.2f Hz): strongest other component %.1f dB below the fundamental, at "
      "%.0f Hz\n",
      f0, s.below_fundamental_db, s.freq_hz);
  std::printf("RESULT spur_3000.db_below=%.1f\nRESULT spur_3000.at_hz=%.0f\n",
              s.below_fundamental_db, s.freq_hz);
  // The same measurement of a plain square wave of that pitch, switched at
  // the sample rate: what aliasing looks like to it.
  std::vector<std::int16_t> naive(long_tone.size());
  for (std::size_t i = 0; i < naive.size(); ++i) {
    const double phase = static_cast<double>(i) * f0 / kRate;
    naive[i] = phase - static_cast<double>(static_cast<long long>(phase)) < 0.5 ? 8192 : -8192;
  }
  const bench::Spur ns = bench::strongest_spur(naive, kRate, f0);
  std::printf("  for comparison, a plain switched square wave: %.1f dB below, at %.0f Hz\n",
              ns.below_fundamental_db, ns.freq_hz);
  std::printf("goal 3000 Hz purity: strongest non-harmonic 60 dB or more below: %s\n",
              s.below_fundamental_db >= 60 ? "met" : "MISSED");
  return ok ? 0 : 1;
}

int recording_mode(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    samples[i] = static_cast<std::int16_t>(lo | (hi << 8));
  }
  return report("recorded", samples, -1) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--recording") == 0) return recording_mode(argv[2]);
  if (argc == 1) return render_mode();
  std::fprintf(stderr, "usage: glim_sound_bench [--recording FILE]\n");
  return 2;
}
