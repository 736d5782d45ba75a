// Where the window puts the 720x400 picture in its output, full screen or
// not: the PC's 4:3 shape as large as it fits; square pixels by whole
// multiples unless they leave more than a quarter of the output black.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/cell_renderer.hpp"

namespace {

using render::PictureRect;

TEST(WindowScale, ThePictureFillsWhatItCan) {
  struct Case {
    const char* what;
    int w, h;
    bool aspect_4_3;
    PictureRect want;
  };
  const std::vector<Case> cases = {
      {"4:3 in its own window", 720, 540, true, {0, 0, 720, 540}},
      {"4:3 at twice its size", 1440, 1080, true, {0, 0, 1440, 1080}},
      {"4:3 full screen on 1366x768 fills the height", 1366, 768, true, {171, 0, 1024, 768}},
      {"4:3 full screen on 1920x1200", 1920, 1200, true, {160, 0, 1600, 1200}},
      {"4:3 full screen on 1920x1080", 1920, 1080, true, {240, 0, 1440, 1080}},
      {"4:3 in a tall window fills the width", 800, 1000, true, {0, 200, 800, 600}},
      {"4:3 in a tiny window", 100, 50, true, {17, 0, 66, 50}},
      {"square in a 720x400 window", 720, 400, false, {0, 0, 720, 400}},
      {"square in the 4:3 window: the whole multiple", 720, 540, false, {0, 70, 720, 400}},
      {"square at twice its size, nine tenths covered", 1500, 850, false, {30, 25, 1440, 800}},
      {"square on 1366x768: one multiple leaves 73% black, so stretched",
       1366,
       768,
       false,
       {0, 5, 1366, 758}},
      {"square on 1920x1080: stretched", 1920, 1080, false, {0, 7, 1920, 1066}},
      {"square on 1440x800 and a little more: whole", 1480, 820, false, {20, 10, 1440, 800}},
      {"square in a tiny window", 90, 100, false, {0, 25, 90, 50}},
      {"square in a window of one pixel", 1, 1, false, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const PictureRect r = render::picture_rect(c.w, c.h, c.aspect_4_3);
    EXPECT_EQ(r, c.want) << c.what << ": got " << r.w << "x" << r.h << " at " << r.x << "," << r.y;
  }
}

}  // namespace
