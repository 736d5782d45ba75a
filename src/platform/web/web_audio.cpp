#include "platform/web/web_audio.hpp"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <vector>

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

class WorkletFeed final : public sound::Driver {
 public:
  void attached(sound::Source& source, std::uint64_t first_unit) override {
    source_ = &source;
    pending_.clear();
    next_unit_ = first_unit;
    renderer_.reset();
  }
  void played(const sound::ToneSegment& s) override {
    pending_.push_back(s);
    next_unit_ = s.start_unit + s.units;
  }

  void start(std::int64_t rate) {
    rate_ = rate;
    renderer_.reset();
  }

  // Whether the player has something to play.
  bool playing() const { return source_ != nullptr && !source_->state().idle; }

  void pump() {
    if (rate_ == 0 || source_ == nullptr) return;
    // The same catch-up as everywhere: every unit begun by now is played.
    const bool idle = source_->catch_up().idle;
    if (!renderer_ || next_unit_ - emitted_ > kMaxBacklogUnits) {
      renderer_ = std::make_unique<platform::ToneRenderer>(rate_, next_unit_);
      emitted_ = next_unit_;
      pending_.clear();
      quiet_ = true;
      return;
    }
    for (const sound::ToneSegment& s : pending_) {
      if (s.start_unit + s.units <= emitted_) continue;
      sound::ToneSegment rest = s;
      if (rest.start_unit < emitted_) {
        rest.units -= emitted_ - rest.start_unit;
        rest.start_unit = emitted_;
      }
      renderer_->push(rest);
      silent_units_ = rest.divisor == 0 ? silent_units_ + rest.units : 0;
      emitted_ = rest.start_unit + rest.units;
    }
    pending_.clear();

    // Everything covered, less the lookahead the renderer's end ramp needs.
    const std::uint64_t covered = renderer_->covered_end();
    const std::uint64_t ramp = renderer_->ramp_samples();
    if (covered < renderer_->sample_pos() + ramp) return;
    const std::size_t n = static_cast<std::size_t>(covered - ramp - renderer_->sample_pos());
    if (n == 0) return;
    buffer_.resize(n);
    renderer_->render(buffer_.data(), n);

    std::size_t from = 0;
    if (quiet_) {
      // Held back silence stays held back; the sound starts with its first
      // sample, and the worklet's prebuffer sets it going.
      while (from < n && buffer_[from] == 0) ++from;
      if (from < n) quiet_ = false;
    }
    if (from < n) glim_js_audio_samples(buffer_.data() + from, static_cast<int>(n - from));
    if (idle && silent_units_ >= kQuietAfterUnits) quiet_ = true;
  }

 private:
  sound::Source* source_ = nullptr;
  std::int64_t rate_ = 0;
  std::unique_ptr<platform::ToneRenderer> renderer_;
  std::vector<sound::ToneSegment> pending_;
  // The player's next unit, and the unit before which the renderer has
  // every stretch.
  std::uint64_t next_unit_ = 0;
  std::uint64_t emitted_ = 0;
  // Consecutive silent units, and whether silence is being held back.
  std::uint64_t silent_units_ = 0;
  bool quiet_ = true;
  std::vector<std::int16_t> buffer_;
};

WorkletFeed& feed() {
  static WorkletFeed f;
  return f;
}

}  // namespace

namespace web {

sound::Driver& audio_driver() {
  return feed();
}

void audio_start(std::int64_t rate) {
  feed().start(rate);
}

void audio_pump() {
  feed().pump();
}

bool audio_playing() {
  return feed().playing();
}

}  // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void glim_audio_start(int rate) {
  web::audio_start(rate);
}
