// What a window or the page draws again: every pixel that changed since the frame shown, the
// driver's pointer drawn in where it stands, and nothing when nothing changed.
#include "host/display/frames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/headless/headless_host.h"
#include "platform/machine.h"

namespace {

// A machine whose screen the cases write to directly.
struct Screen {
  HeadlessHost host{std::vector<ScriptLine>{}, "frames"};
  Machine m{host};
  Frames frames;
  Screen() {
    int16_t driver = 0, mode = 0;
    m.graphics.InitGraph(driver, mode, "");
    frames.Take(m);
    frames.Show();
  }
  FrameRect Next() {
    frames.Take(m);
    return frames.Show();
  }
  void ShowPointerAt(int x, int y) {
    m.mouse.SetHorizontalLimits(0, 639);
    m.mouse.SetVerticalLimits(0, 479);
    m.mouse.HostMove(x, y);
    m.mouse.ShowCursor();
  }
};

std::string Text(const FrameRect& r) {
  if (r.Empty()) return "nothing";
  return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(Frames, ShowWhatChangedSinceTheFrameShown) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> change;
    const char* want;
  };
  const Case cases[] = {
      {"nothing", [](Screen&) {}, "nothing"},
      {"the top-left pixel", [](Screen& s) { s.m.graphics.PutPixel(0, 0, 12); }, "0,0 to 0,0"},
      {"the bottom-right pixel", [](Screen& s) { s.m.graphics.PutPixel(639, 479, 12); },
       "639,479 to 639,479"},
      {"two apart",
       [](Screen& s) {
         s.m.graphics.PutPixel(10, 300, 3);
         s.m.graphics.PutPixel(600, 20, 3);
       },
       "10,20 to 600,300"},
      {"a row's ends",
       [](Screen& s) {
         s.m.graphics.PutPixel(0, 5, 1);
         s.m.graphics.PutPixel(639, 5, 1);
       },
       "0,5 to 639,5"},
      // Written and put back before the frame: the rows are looked at, nothing differs.
      {"drawn and removed",
       [](Screen& s) {
         s.m.graphics.PutPixel(100, 100, 15);
         s.m.graphics.PutPixel(100, 100, 0);
       },
       "nothing"},
      // The driver's arrow, its hot spot at the top left of its 16 x 16 cell: the white of it
      // on the black screen, a pixel in from the spot.
      {"the pointer shown", [](Screen& s) { s.ShowPointerAt(200, 100); }, "201,101 to 208,114"},
      {"the pointer moved",
       [](Screen& s) {
         s.ShowPointerAt(200, 100);
         s.Next();
         s.m.mouse.HostMove(300, 50);
       },
       "201,51 to 308,114"},
      {"the pointer hidden",
       [](Screen& s) {
         s.ShowPointerAt(200, 100);
         s.Next();
         s.m.mouse.HideCursor();
       },
       "201,101 to 208,114"},
      {"the whole frame again after a reset", [](Screen& s) { s.frames.Reset(); }, "0,0 to 639,479"},
  };
  for (const Case& c : cases) {
    Screen s;
    c.change(s);
    EXPECT_EQ(Text(s.Next()), c.want) << c.name;
  }
}

TEST(Frames, TheTakenFrameHoldsTheScreenAndThePointerOverIt) {
  Screen s;
  s.m.graphics.PutPixel(5, 5, 9);
  s.m.graphics.PutPixel(310, 201, 9);
  s.m.graphics.PutPixel(301, 201, 9);
  s.ShowPointerAt(300, 200);
  s.Next();
  const std::vector<uint8_t>& f = s.frames.Taken();
  EXPECT_EQ(f[5 * 640 + 5], 9);
  EXPECT_EQ(f[201 * 640 + 301], 15) << "the arrow's tip, white over what is there";
  EXPECT_EQ(f[201 * 640 + 310], 9) << "beside the arrow the screen shows through";
  EXPECT_EQ(s.m.graphics.Pixels()[201 * 640 + 301], 9) << "the screen itself keeps no pointer";
}

}  // namespace
