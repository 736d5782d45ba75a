// Measures tones in a stream of 16-bit samples without knowing how they were
// made: where each tone starts and ends, to the sample, and its pitch.
//
// A stretch of sound lies between runs of exact silence. Inside it the zero
// crossings are found to a fraction of a sample; crossing number c is phase
// c/2 cycles, so within one tone the crossing times lie on a straight line
// of c. A new pitch starts a new line: where two lines meet is the sample
// where one tone hands over to the next (the phase runs on through it). The
// first tone of a stretch starts at phase 0, which its line gives too. A
// stretch ends after its last sample that is not silent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct MeasuredTone {
  double freq_hz = 0;
  double start = 0;            // sample where it starts (a fraction: how well it fits)
  double end = 0;              // one past its last sample
  bool after_silence = false;  // its start is the start of a stretch of sound
  bool before_silence = false;
  int crossings = 0;
  // Longest run of near-silent samples (below 5 % of the tone's peak) inside
  // the tone, away from its ends, and at its join with the next tone.
  int dip_inside = 0;
  int dip_at_join = -1;  // -1: silence follows, no join
};

std::vector<MeasuredTone> find_tones(const std::vector<std::int16_t>& samples, double rate);

// The unit grid of the player: unit u starts at sample floor(u * 2048 * rate / 1193182).
std::int64_t unit_start_sample(std::int64_t unit, std::int64_t rate);
// The unit that starts at sample s, or -1 when no unit starts there.
std::int64_t unit_at_sample(std::int64_t s, std::int64_t rate);

// The strongest spectral component that is not an odd harmonic of `f0`, in
// dB below the component at f0, over a steady stretch (7-term Blackman-Harris
// window, power-of-two FFT). Also gives that component's frequency.
struct Spur {
  double below_fundamental_db = 0;
  double freq_hz = 0;
  double fundamental_hz = 0;
};
Spur strongest_spur(const std::vector<std::int16_t>& samples, double rate, double f0);

// The tones the game plays: pitch as the game asks for it, length in units.
struct ToneKind {
  int freq;  // Hz as the game passes it (the speaker sounds at 1193182 / divisor)
  int divisor;
  std::uint32_t units;
  std::string what;
};
const std::vector<ToneKind>& game_tone_kinds();

// Classifies measured tones against the game's tones and checks each
// against the unit grid. One line of text per tone kind, and the totals.
struct ToneReport {
  int tones = 0;
  int exact = 0;           // start and end on the unit grid, length as asked
  int unknown = 0;         // a pitch or length the game never plays
  int joins = 0;           // back-to-back hand-overs seen
  int joins_with_gap = 0;  // hand-overs with a dip longer than inside a tone
  int worst_gap_samples = 0;
  std::vector<std::string> lines;
};
ToneReport check_tones(const std::vector<MeasuredTone>& tones, std::int64_t rate);

}  // namespace bench
