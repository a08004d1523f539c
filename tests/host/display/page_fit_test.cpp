// Where the screen stands on a page of any size: whole device pixels where they fill most of
// the page, else the whole 4:3 box; and a press at a corner pixel lands on that pixel.
#include "host/display/page_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(PageFit, WholeDevicePixelsWhereTheyFillMostOfTheBox) {
  struct Case {
    const char* name;
    double w, h, ratio;
    bool whole;
    double width;  // CSS pixels
  };
  const Case kCases[] = {
      {"a desktop at scale 2", 1400, 1000, 1, true, 1280},
      {"a phone upright", 390, 780, 3, false, 390},
      {"a phone on its side", 844, 330, 3, true, 426.67},
      {"a tablet", 1024, 718, 2, false, 957.33},
      {"a laptop at 125 %", 1366, 718, 1.25, false, 957.33},
      {"a big screen at 150 %", 2560, 1380, 1.5, true, 1706.67},
      {"smaller than the screen", 500, 400, 1, false, 500},
  };
  for (const Case& c : kCases) {
    PageFit f = PageFit::For(c.w, c.h, c.ratio);
    EXPECT_EQ(f.whole, c.whole) << c.name;
    EXPECT_NEAR(f.width, c.width, 0.01) << c.name;
    EXPECT_NEAR(f.height * 640 / 480, f.width, 0.01) << c.name << ": 4:3 kept";
    EXPECT_LE(f.left + f.width, c.w + 0.01) << c.name;
    EXPECT_LE(f.top + f.height, c.h + 0.01) << c.name;
    EXPECT_GE(f.width, 0.85 * std::min(c.w, c.h * 4 / 3) - 0.01) << c.name << ": at least 85 % of the box";
    // The middle of each corner pixel lands on it.
    for (auto [sx, sy] : {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 479}, std::pair{639, 479}}) {
      int x = -1, y = -1;
      f.ToScreen(f.left + (sx + 0.5) * f.width / 640, f.top + (sy + 0.5) * f.height / 480, x, y);
      EXPECT_EQ(x, sx) << c.name;
      EXPECT_EQ(y, sy) << c.name;
    }
  }
}

}  // namespace
