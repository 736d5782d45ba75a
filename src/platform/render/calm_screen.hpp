// The screen for a visitor who asks for reduced motion: what flashes is held
// steady. The screen is seen as segments of 8 cells of a row; a segment
// that goes to a look and back within a second (A, B, A) is held, and when
// it goes on alternating it shows its lit look marked (colours swapped),
// steady, until it has stood still for a while. What moves on (a horse, a
// count) is shown as it comes. With the blink and the cursor drawn steady
// too, no part of the screen changes more than three times in any second.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.hpp"

namespace render {

class CalmScreen {
 public:
  static constexpr int kSegmentCols = 8;
  // A hold ends this long after the segment's last change.
  static constexpr std::int64_t kHoldNs = 350'000'000;
  // A look left and come back to within this is a flash.
  static constexpr std::int64_t kFlashNs = 1'000'000'000;

  // What to show for `screen` at monotonic time t_ns (never decreasing).
  const ScreenBuffer& filter(const ScreenBuffer& screen, std::int64_t t_ns);
  // When a hold ends (the screen to show changes by itself), or -1.
  std::int64_t next_change() const;

 private:
  using Look = std::array<Cell, kSegmentCols>;
  enum class Hold { kNone, kSuspect, kFlash };
  struct Segment {
    std::array<Look, 3> looks{};  // the last three looks asked for, newest first
    std::array<std::int64_t, 3> since{};
    int known = 0;
    Hold hold = Hold::kNone;
    std::int64_t hold_until = 0;
    Look shown{};
  };
  static constexpr int kPerRow = kScreenCols / kSegmentCols;
  std::array<Segment, kScreenRows * kPerRow> segments_{};
  ScreenBuffer out_;
  bool started_ = false;
};

}  // namespace render
