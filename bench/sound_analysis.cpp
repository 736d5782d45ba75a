#include "sound_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>

#include "console/timer.hpp"
#include "console/tones.hpp"
#include "support/fft.hpp"

namespace bench {

namespace {

using sound::kUnitCycles;
using timer::kTimerHz;
using timer::Wide;
// Zeros in a row that count as silence between stretches of sound.
constexpr std::size_t kSilentRun = 32;

struct Crossing {
  double t;
  bool rising;
};

// A straight line t = a + c * h through crossings c = first..last.
struct Line {
  double a = 0;
  double h = 0;
};

Line fit(const std::vector<Crossing>& xs, std::size_t first, std::size_t last,
         std::int64_t c_offset) {
  double n = 0, sc = 0, st = 0, scc = 0, sct = 0;
  for (std::size_t i = first; i <= last; ++i) {
    const double c = static_cast<double>(static_cast<std::int64_t>(i) + c_offset);
    n += 1;
    sc += c;
    st += xs[i].t;
    scc += c * c;
    sct += c * xs[i].t;
  }
  Line l;
  const double den = n * scc - sc * sc;
  l.h = den != 0 ? (n * sct - sc * st) / den : 0;
  l.a = (st - l.h * sc) / n;
  return l;
}

// Longest run of samples in [from, to) with |x| below `level`.
int longest_dip(const std::vector<std::int16_t>& s, std::int64_t from, std::int64_t to,
                double level) {
  from = std::max<std::int64_t>(from, 0);
  to = std::min<std::int64_t>(to, static_cast<std::int64_t>(s.size()));
  int best = 0, cur = 0;
  for (std::int64_t i = from; i < to; ++i) {
    if (std::abs(static_cast<double>(s[static_cast<std::size_t>(i)])) < level) {
      best = std::max(best, ++cur);
    } else {
      cur = 0;
    }
  }
  return best;
}

// The tones of one stretch of sound, samples [a, z].
void tones_of_stretch(const std::vector<std::int16_t>& s, std::size_t a, std::size_t z, double rate,
                      std::vector<MeasuredTone>& out) {
  std::vector<Crossing> xs;
  std::size_t last_i = a;
  int last_sign = s[a] > 0 ? 1 : -1;
  for (std::size_t i = a + 1; i <= z; ++i) {
    if (s[i] == 0) continue;
    const int sign = s[i] > 0 ? 1 : -1;
    if (sign != last_sign) {
      double t;
      if (i == last_i + 1) {
        const double v0 = s[last_i], v1 = s[i];
        t = static_cast<double>(last_i) + v0 / (v0 - v1);
      } else {
        t = 0.5 * static_cast<double>(last_i + i);
      }
      xs.push_back({t, sign > 0});
    }
    last_sign = sign;
    last_i = i;
  }
  if (xs.size() < 4) return;

  // Groups of crossings whose half periods agree within 2 %: one group
  // per tone. The half period across a hand-over fits neither tone.
  struct Group {
    std::size_t first, last;  // crossings
  };
  std::vector<Group> groups;
  std::size_t g0 = 0;
  double ref = xs[1].t - xs[0].t;
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const double d = xs[i].t - xs[i - 1].t;
    if (std::abs(d - ref) > 0.02 * ref) {
      groups.push_back({g0, i - 1});
      g0 = i;
      ref = i + 1 < xs.size() ? xs[i + 1].t - xs[i].t : d;
    }
  }
  groups.push_back({g0, xs.size() - 1});
  // A group of fewer than four crossings is part of a hand-over, not a tone.
  std::vector<Group> tones;
  for (const Group& g : groups) {
    if (g.last >= g.first + 3) tones.push_back(g);
  }
  if (tones.empty()) return;

  // Crossing i is number i + c_offset, phase (i + c_offset) / 2 cycles: the
  // first one falls at phase 1/2 when the tone starts at phase 0 going up.
  const std::int64_t c_offset = xs[0].rising ? 2 : 1;
  std::vector<Line> lines;
  for (const Group& g : tones) {
    // The end crossings of a group may sit next to a hand-over: left out.
    const std::size_t f = g.first + (g.last - g.first >= 6 ? 1 : 0);
    const std::size_t l = g.last - (g.last - g.first >= 6 ? 1 : 0);
    lines.push_back(fit(xs, f, l, c_offset));
  }
  for (std::size_t k = 0; k < tones.size(); ++k) {
    MeasuredTone m;
    const Line& l = lines[k];
    m.freq_hz = rate / (2.0 * l.h);
    m.crossings = static_cast<int>(tones[k].last - tones[k].first + 1);
    if (k == 0) {
      m.after_silence = true;
      m.start = l.a;  // phase 0
    } else {
      // The hand-over lies between the previous tone's last crossing and
      // this one's first. Lines of (nearly) one pitch, as on either side of
      // a dropout that shifted the phase, meet far away or nowhere: the
      // hand-over is then put at the middle of that bracket.
      const Line& p = lines[k - 1];
      const double lo = xs[tones[k - 1].last].t;
      const double hi = xs[tones[k].first].t;
      const double c = (l.a - p.a) / (p.h - l.h);
      const double at = p.a + c * p.h;
      m.start =
          std::isfinite(at) && at >= lo - 2 * p.h && at <= hi + 2 * l.h ? at : 0.5 * (lo + hi);
      m.start = std::max(m.start, out.back().start);
      out.back().end = m.start;
    }
    out.push_back(m);
  }
  out.back().end = static_cast<double>(z + 1);
  out.back().before_silence = true;

  // Dips: inside each tone (away from its ends), and at each hand-over.
  const std::size_t n0 = out.size() - tones.size();
  for (std::size_t k = n0; k < out.size(); ++k) {
    MeasuredTone& m = out[k];
    std::int64_t peak = 0;
    // Inside the stretch, whatever the fits said.
    const auto b = std::clamp(static_cast<std::int64_t>(m.start), static_cast<std::int64_t>(a),
                              static_cast<std::int64_t>(z) + 1);
    const auto e =
        std::clamp(static_cast<std::int64_t>(m.end), b, static_cast<std::int64_t>(z) + 1);
    for (std::int64_t i = b; i < e; ++i) {
      peak =
          std::max<std::int64_t>(peak, std::abs(static_cast<int>(s[static_cast<std::size_t>(i)])));
    }
    const double level = 0.05 * static_cast<double>(peak);
    const std::int64_t margin = static_cast<std::int64_t>(rate / 1000.0) + 2;  // past the ramps
    m.dip_inside = longest_dip(s, b + margin, e - margin, level);
    if (!m.before_silence) {
      const std::int64_t w = static_cast<std::int64_t>(rate / m.freq_hz);
      m.dip_at_join = longest_dip(s, e - w, e + w, level);
    }
  }
}

}  // namespace

std::vector<MeasuredTone> find_tones(const std::vector<std::int16_t>& s, double rate) {
  std::vector<MeasuredTone> out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    while (i < n && s[i] == 0) ++i;
    if (i >= n) break;
    const std::size_t a = i;
    std::size_t last_nonzero = i;
    std::size_t zeros = 0;
    for (; i < n; ++i) {
      if (s[i] == 0) {
        if (++zeros >= kSilentRun) break;
      } else {
        zeros = 0;
        last_nonzero = i;
      }
    }
    tones_of_stretch(s, a, last_nonzero, rate, out);
  }
  return out;
}

std::int64_t unit_start_sample(std::int64_t unit, std::int64_t rate) {
  return static_cast<std::int64_t>(static_cast<Wide>(unit) * kUnitCycles * rate / kTimerHz);
}

std::int64_t unit_at_sample(std::int64_t s, std::int64_t rate) {
  // The smallest u whose start is at or after s.
  const Wide num = static_cast<Wide>(s) * kTimerHz;
  const Wide den = static_cast<Wide>(kUnitCycles) * rate;
  std::int64_t u = static_cast<std::int64_t>((num + den - 1) / den);
  while (u > 0 && unit_start_sample(u - 1, rate) >= s) --u;
  return unit_start_sample(u, rate) == s ? u : -1;
}

Spur strongest_spur(const std::vector<std::int16_t>& samples, double rate, double f0) {
  Spur r;
  if (samples.size() < 64 || !(f0 > 0) || f0 >= rate / 2) return r;
  std::size_t n = 1;
  while (n * 2 <= samples.size()) n *= 2;
  const std::size_t off = (samples.size() - n) / 2;
  std::vector<std::complex<double>> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    // Seven-term Blackman-Harris: side lobes below -180 dB, so leakage of
    // the harmonics hides nothing.
    constexpr double a[7] = {0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                             0.01081174209837, 0.00077658482522, 0.00001388721735};
    double win = 0;
    for (int k = 0; k < 7; ++k) win += (k % 2 == 0 ? a[k] : -a[k]) * std::cos(k * w);
    x[i] = static_cast<double>(samples[off + i]) * win;
  }
  test::fft(x);
  const double df = rate / static_cast<double>(n);
  std::vector<double> mag(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k) mag[k] = std::abs(x[k]);
  // Bins within the window's main lobe (7 bins) and a margin of each odd
  // harmonic belong to that harmonic.
  const int kLobe = 10;
  std::vector<bool> harmonic(n / 2, false);
  for (int m = 1; m * f0 < rate / 2; m += 2) {
    const int c = static_cast<int>(std::lround(m * f0 / df));
    for (int k = c - kLobe; k <= c + kLobe; ++k) {
      if (k >= 0 && k < static_cast<int>(n / 2)) harmonic[static_cast<std::size_t>(k)] = true;
    }
  }
  const int c0 = static_cast<int>(std::lround(f0 / df));
  double fund = 0;
  std::size_t fund_bin = 0;
  for (int k = std::max(c0 - kLobe, 0); k <= std::min(c0 + kLobe, static_cast<int>(n / 2) - 1);
       ++k) {
    if (mag[static_cast<std::size_t>(k)] > fund) {
      fund = mag[static_cast<std::size_t>(k)];
      fund_bin = static_cast<std::size_t>(k);
    }
  }
  double spur = 0;
  std::size_t spur_bin = 0;
  for (std::size_t k = 0; k < n / 2; ++k) {
    if (!harmonic[k] && mag[k] > spur) {
      spur = mag[k];
      spur_bin = k;
    }
  }
  r.fundamental_hz = static_cast<double>(fund_bin) * df;
  r.freq_hz = static_cast<double>(spur_bin) * df;
  r.below_fundamental_db = spur > 0 ? 20.0 * std::log10(fund / spur) : 999.0;
  return r;
}

const std::vector<ToneKind>& game_tone_kinds() {
  static const std::vector<ToneKind> kinds = [] {
    std::vector<ToneKind> k;
    auto add = [&k](int freq, std::uint32_t units, const char* what) {
      k.push_back({freq, static_cast<int>(kTimerHz / freq), units, what});
    };
    add(100, 64, "refusal beep");
    add(750, 160, "opening tone 1");
    add(500, 160, "opening tone 2");
    add(250, 160, "opening tone 3");
    add(500, 6, "stake click");
    add(700, 10, "flash, staked (1)");
    add(1000, 10, "flash, staked (2)");
    add(200, 10, "flash, not staked (1)");
    add(300, 10, "flash, not staked (2)");
    add(1000, 6, "payout, 1 guilder");
    add(2000, 6, "payout, 10 guilders");
    add(3000, 6, "payout, 100 guilders");
    // The tune: octave-1 notes, half the octave-0 divisors, 291 units each.
    for (auto [div0, name] :
         {std::pair{12052, "tune G"}, std::pair{13559, "tune F"}, std::pair{14463, "tune E"},
          std::pair{16070, "tune D"}, std::pair{18078, "tune C"}}) {
      k.push_back({static_cast<int>(kTimerHz / (div0 >> 1)), div0 >> 1, 291, name});
    }
    return k;
  }();
  return kinds;
}

ToneReport check_tones(const std::vector<MeasuredTone>& tones, std::int64_t rate) {
  ToneReport r;
  const double unit_samples = static_cast<double>(kUnitCycles * rate) / kTimerHz;
  struct Tally {
    int seen = 0, exact = 0;
    std::map<std::int64_t, int> lengths;  // measured length in samples
    std::map<std::int64_t, int> ideal;
    double worst_fit = 0;
  };
  std::map<std::size_t, Tally> tally;
  int unknown_shown = 0;
  for (const MeasuredTone& m : tones) {
    ++r.tones;
    const std::int64_t b = std::llround(m.start);
    const std::int64_t e = std::llround(m.end);
    const double len_units = static_cast<double>(e - b) / unit_samples;
    const double fit_error = std::abs(m.start - static_cast<double>(b));
    std::size_t best = SIZE_MAX;
    const auto& kinds = game_tone_kinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const double f = static_cast<double>(kTimerHz) / kinds[k].divisor;
      if (std::abs(m.freq_hz - f) > 0.005 * f) continue;
      if (std::abs(len_units - kinds[k].units) > 0.5 + 0.02 * kinds[k].units) continue;
      best = k;
    }
    if (m.dip_at_join >= 0) {
      ++r.joins;
      const int gap = std::max(0, m.dip_at_join - m.dip_inside);
      if (gap > 0) ++r.joins_with_gap;
      r.worst_gap_samples = std::max(r.worst_gap_samples, gap);
    }
    if (best == SIZE_MAX) {
      ++r.unknown;
      if (unknown_shown++ < 10) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "  unknown tone: %.1f Hz, samples %lld..%lld (%.2f units), %d crossings",
                      m.freq_hz, static_cast<long long>(b), static_cast<long long>(e), len_units,
                      m.crossings);
        r.lines.push_back(buf);
      }
      continue;
    }
    Tally& t = tally[best];
    ++t.seen;
    t.worst_fit = std::max(t.worst_fit, fit_error);
    // The device places a sound after silence where the clock says, so the
    // grid's origin is its own: a tone of n units lasts floor(n x 2048 x
    // rate / 1193182) samples or one more, as its place on the grid gives.
    const std::int64_t n = game_tone_kinds()[best].units;
    const std::int64_t shortest = unit_start_sample(n, rate) - unit_start_sample(0, rate);
    const std::int64_t ideal = e - b == shortest + 1 ? shortest + 1 : shortest;
    t.lengths[e - b]++;
    t.ideal[ideal]++;
    if (e - b == shortest || e - b == shortest + 1) {
      ++t.exact;
      ++r.exact;
    }
  }
  for (const auto& [k, t] : tally) {
    const ToneKind& kind = game_tone_kinds()[k];
    std::string lens, ideals;
    for (const auto& [len, n] : t.lengths)
      lens.append(" ").append(std::to_string(len)).append("x").append(std::to_string(n));
    for (const auto& [len, n] : t.ideal)
      ideals.append(" ").append(std::to_string(len)).append("x").append(std::to_string(n));
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "  %-22s %5d Hz %3u units: %3d seen, %3d exact; samples%s; ideal%s; start fit "
                  "within %.3f sample",
                  kind.what.c_str(), kind.freq, kind.units, t.seen, t.exact, lens.c_str(),
                  ideals.empty() ? " (off the unit grid)" : ideals.c_str(), t.worst_fit);
    r.lines.push_back(buf);
  }
  return r;
}

}  // namespace bench
