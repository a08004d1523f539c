#include <gtest/gtest.h>

#include "harness.h"
#include "screen/menu_line.h"

namespace {

// Draws a few red dots in the Canvas so that clearing can be seen.
std::string Scribble() {
  return "move 300 200\nwait 5\npress left\nwait 10\nmove 320 210\nwait 10\nrelease left\nwait 20\n";
}

TEST(WorkingScreen, FrameCanvasLabelsAndSwatches) {
  RunResult r = RunScript(PastTitle() + "move 7 37\nwait 20\n");
  // Frame edges around the Canvas.
  EXPECT_EQ(r.At(6, 200), 4);
  EXPECT_EQ(r.At(633, 200), 4);
  EXPECT_EQ(r.At(300, 36), 4);
  EXPECT_EQ(r.At(300, 458), 4);
  EXPECT_EQ(r.At(0, 100), 15);
  EXPECT_EQ(r.At(300, 464), 15);
  EXPECT_EQ(Count(r, 7, 37, 632, 457, 0), 626 * 421);
  // Swatches: red and blue blocks of 16 x 8.
  EXPECT_EQ(Count(r, 617, 2, 632, 9, 4), 128);
  EXPECT_EQ(Count(r, 617, 15, 632, 22, 1), 128);
  EXPECT_GT(Count(r, 539, 2, 610, 9, 4), 50);  // "Forgrund:"
  // mlMain fills the row: glyph pixels in the first and the last cell.
  EXPECT_GT(Count(r, 0, 471, 7, 478, 4), 0);
  EXPECT_GT(Count(r, 632, 471, 639, 478, 4), 0);
}

TEST(WorkingScreen, NyClearsTheCanvasAtItsRangeOnly) {
  for (int x : {618, 619, 629, 630}) {
    RunResult r = RunScript(PastTitle() + Scribble() + Click(x, 473));
    bool cleared = Count(r, 7, 37, 632, 457, 4) == 0;
    EXPECT_EQ(cleared, x == 619 || x == 629) << "x " << x;
    EXPECT_EQ(r.At(6, 200), 4);
  }
}

TEST(WorkingScreen, PressesOffTheItemsDoNothing) {
  // Between items, between Canvas and MenuBand, right and middle presses.
  std::string s = PastTitle() + Scribble() + Click(50, 473) + Click(8, 473) + Click(631, 473) +
                  Click(300, 465) + Click(300, 469) +
                  "move 400 300\nwait 5\npress right\nwait 20\nrelease right\nwait 5\n"
                  "press middle\nwait 20\nrelease middle\nwait 20\n";
  RunResult r = RunScript(s);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_GT(Count(r, 7, 37, 632, 457, 4), 0);
  EXPECT_EQ(r.At(400, 300), 0);
}

TEST(MenuLine, TextsHaveTheirLengths) {
  const size_t lengths[28] = {0,  80, 30, 0,  48, 21, 44, 56, 68, 56, 12, 49, 47, 19,
                              49, 50, 38, 40, 15, 35, 40, 37, 17, 64, 16, 6,  24, 37};
  for (int id = 0; id < 28; ++id) {
    EXPECT_EQ(MenuLineText(MenuLineId(id)).size(), lengths[id]) << "line " << id;
  }
  EXPECT_EQ(MenuLineText(mlMain).substr(58, 7), "(S\x91tLF)");
}

TEST(Readout, ShowsThePointerAndNeverTwoNumbersOnTopOfEachOther) {
  // At rest: the digits of 100 in red, nothing else.
  RunResult rest = RunScript(PastTitle() + "move 100 200\nwait 50\n");
  RunResult moved = RunScript(PastTitle() + "move 100 200\nwait 50\nmove 99 200\nwait 50\n");
  RunResult direct = RunScript(PastTitle() + "move 99 200\nwait 50\n");
  EXPECT_GT(Count(rest, 25, 2, 48, 9, 4), 0);
  EXPECT_EQ(Grid(moved, 25, 2, 48, 9), Grid(direct, 25, 2, 48, 9));
  EXPECT_EQ(Grid(moved, 25, 15, 48, 22), Grid(direct, 25, 15, 48, 22));
}

}  // namespace
