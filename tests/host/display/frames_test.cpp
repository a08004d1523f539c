// The part of a frame a window or the page draws again: every pixel that changed, at the
// screen's edges too.
#include "host/display/frames.h"

#include <gtest/gtest.h>

namespace {

TEST(Frame, ChangedRectHoldsEveryChangedPixel) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed;
    FrameRect want;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"the top-left pixel", {{0, 0}}, {0, 0, 0, 0}},
      {"the bottom-right pixel", {{639, 479}}, {639, 479, 639, 479}},
      {"two apart", {{10, 300}, {600, 20}}, {10, 20, 600, 300}},
      {"a row's ends", {{0, 5}, {639, 5}}, {0, 5, 639, 5}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> a(640 * 480, 3), b = a;
    for (auto [x, y] : c.changed) b[size_t(y) * 640 + size_t(x)] = 12;
    FrameRect r = ChangedRect(b, a);
    EXPECT_EQ(r.Empty(), c.changed.empty()) << c.name;
    if (c.changed.empty()) continue;
    EXPECT_EQ(r.left, c.want.left) << c.name;
    EXPECT_EQ(r.top, c.want.top) << c.name;
    EXPECT_EQ(r.right, c.want.right) << c.name;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.name;
  }
}

}  // namespace
