/*
 * Steadies each segment separately: filter() compares its current look with its history, moves its
 * hold state on and copies the chosen look into out_, the buffer it returns. All of this state
 * carries over between calls, so frames must come in time order. next_change() reads the deadlines
 * filter() set, so a caller can run it again on an unchanged screen.
 */
#include "platform/render/calm_screen.hpp"

#include <algorithm>

namespace render {

namespace {

// A cell in its colours swapped: the steady mark of a flashing segment.
Cell marked(Cell c) {
  const auto fg = static_cast<std::uint8_t>(attr_foreground(c.attr) & 0x07);
  const auto bg = static_cast<std::uint8_t>((c.attr >> 4) & 0x07);
  // Foreground 14 on background 1 becomes 0x61. Where both reduce to the same colour, the new
  // foreground is inverted so the text stays visible: 8 on 0 gives 0x07.
  c.attr = static_cast<std::uint8_t>((fg << 4) | (bg == fg ? (bg ^ 0x07) : bg));
  return c;
}

}  // namespace

const ScreenBuffer& CalmScreen::filter(const ScreenBuffer& screen, std::int64_t t_ns) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int s = 0; s < kPerRow; ++s) {
      Segment& seg = segments_[row * kPerRow + s];
      Look look;
      for (int i = 0; i < kSegmentCols; ++i)
        look[i] = screen.cells[row * kScreenCols + s * kSegmentCols + i];
      if (!started_) {
        seg.looks[0] = seg.shown = look;
        seg.since[0] = t_ns;
        seg.known = 1;
      } else if (look != seg.looks[0]) {
        std::rotate(seg.looks.rbegin(), seg.looks.rbegin() + 1, seg.looks.rend());
        std::rotate(seg.since.rbegin(), seg.since.rbegin() + 1, seg.since.rend());
        seg.looks[0] = look;
        seg.since[0] = t_ns;
        // Until three looks are recorded, the default entries must not count as a look come back
        // to.
        seg.known = std::min(seg.known + 1, 3);
        // Back to the look of two changes ago, after a short other one.
        const bool back = seg.known == 3 && look == seg.looks[2] && t_ns - seg.since[1] < kFlashNs;
        switch (seg.hold) {
          case Hold::kNone:
            if (back) {
              seg.hold = Hold::kSuspect;  // the short look stays for now
            } else {
              seg.shown = look;
            }
            break;
          case Hold::kSuspect:
            if (look == seg.shown) {
              // It alternates: its other look, marked, steady.
              seg.hold = Hold::kFlash;
              for (int i = 0; i < kSegmentCols; ++i) seg.shown[i] = marked(seg.looks[1][i]);
            } else if (!back) {
              seg.hold = Hold::kNone;
              seg.shown = look;
            }
            break;
          case Hold::kFlash:
            break;
        }
        // Each change while held restarts the wait, so a segment that keeps alternating stays
        // held.
        if (seg.hold != Hold::kNone) seg.hold_until = t_ns + kHoldNs;
      }
      if (seg.hold != Hold::kNone && t_ns >= seg.hold_until) {
        seg.hold = Hold::kNone;
        // Looks hidden during the hold are skipped; the newest one appears.
        seg.shown = seg.looks[0];
      }
      for (int i = 0; i < kSegmentCols; ++i)
        out_.cells[row * kScreenCols + s * kSegmentCols + i] = seg.shown[i];
    }
  }
  started_ = true;
  return out_;
}

std::int64_t CalmScreen::next_change() const {
  std::int64_t next = -1;
  for (const Segment& seg : segments_) {
    if (seg.hold != Hold::kNone && (next < 0 || seg.hold_until < next)) next = seg.hold_until;
  }
  return next;
}

}  // namespace render
