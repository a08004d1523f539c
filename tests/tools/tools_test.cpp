/*
 * Picks tools on the menu row as a user would, draws with the mouse and counts or reads pixels of
 * the final picture. The small builders at the top return script text that is joined into one run,
 * nearly always starting with PastTitle. Drawing shows in colour 4 and fills in colour 1, with no
 * colour chosen first; several tests also check that nothing in colour 15 stays on the Canvas.
 * Some builders leave the menu before drawing and others draw with it open, which decides what the
 * row must show afterwards.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace {

// The pointer jumps from start to end in a single move, so a tool sees no places in between. The
// waits give it time to read each step before the next.
std::string Drag(int x0, int y0, int x1, int y1) {
  return "move " + std::to_string(x0) + " " + std::to_string(y0) + "\nwait 5\npress left\nwait 30\nmove " +
         std::to_string(x1) + " " + std::to_string(y1) + "\nwait 30\nrelease left\nwait 30\n";
}

using at::kMenu;
// "(Menu)" held long: every menu is left, up to the main line.
std::string LeaveAll() { return Click(kMenu, kRowY, 200); }

// The last click leaves the line menu, so the tool is used from the main line and must stay chosen
// there.
std::string LineMenuTool(int itemX) {
  return PastTitle() + Item(at::main_line::kStreg) + Item(itemX) + Item(kMenu);
}

TEST(PixelTool, DotsWhereThePointerWas) {
  // The button is held for 20 polls at one place and must still give a single dot.
  RunResult r = RunScript(PastTitle() + Click(200, 200) + "wait 10\n");
  EXPECT_EQ(r.At(200, 200), 4);
  EXPECT_EQ(CanvasCount(r, 4), 1);
}

TEST(LineTool, FinalLineInXorAndNoBandLeft) {
  RunResult r =
      RunScript(LineMenuTool(at::line::kLigeStreg) + Drag(100, 100, 110, 100) + Drag(105, 95, 105, 105));
  // The two lines cross at (105, 100), where 4 XOR 4 gives 0: the gap in the middle row, seventh
  // of the columns 99 to 111.
  EXPECT_EQ(Grid(r, 99, 99, 111, 101),
            "......4......\n"
            ".44444.44444.\n"
            "......4......\n");
  EXPECT_EQ(r.At(105, 96), 4);
  EXPECT_EQ(CanvasCount(r, 15), 0);
  // Released where it was pressed: one point.
  RunResult p = RunScript(LineMenuTool(at::line::kLigeStreg) + Click(300, 300));
  EXPECT_EQ(CanvasCount(p, 4), 1);
}

TEST(LineTools, FreehandJoinsAndFanRadiates) {
  RunResult f = RunScript(LineMenuTool(at::line::kFrihaand) + Drag(100, 100, 140, 100));
  // 41 is x 100 to 140 with both ends. The points between can only come from joining the two
  // places.
  EXPECT_EQ(Count(f, 100, 100, 140, 100, 4), 41);
  RunResult fan =
      RunScript(LineMenuTool(at::line::kVifte) + Drag(100, 100, 140, 100) + Drag(200, 200, 200, 240));
  EXPECT_EQ(Count(fan, 100, 100, 140, 100, 4), 41);
  EXPECT_EQ(Count(fan, 200, 200, 200, 240, 4), 41);
}

TEST(ArcTool, AnglesTypedOnTheRow) {
  // An entry ends by itself at its third character, so 180, -90 and $5A need no Enter. After -90
  // the one Enter is an empty end angle, taken as 360. Entries that are no number give the same
  // four points as empty ones.
  struct Case {
    std::string keys;
    bool right, top, left, bottom;  // points at 0, 90, 180 and 270 degrees
  } cases[] = {
      {"key 13 13", true, true, true, true},  // 0 and 360
      {"type 45\nkey 13\ntype 180", false, true, true, false},
      {"type -90\nkey 13", true, false, false, true},  // 270 to 360
      {"type $5A\nkey 13", true, true, true, true},    // 90 to 360, both ends
      {"type 4x\nkey 13\ntype   \nkey 13", true, true, true, true},
      {"type 12\nkey 8 13", true, true, true, true},  // Backspace ends the start entry
  };
  for (const Case& c : cases) {
    RunResult r = RunScript(PastTitle() + Item(at::main_line::kStreg) + Item(at::line::kBue) + c.keys +
                            "\nwait 50\n" + Drag(300, 250, 340, 290));
    // The release at x 340 makes the radius 40, so the points lie 40 pixels right, above, left and
    // below of (300, 250). Angles run counter-clockwise, with 90 at the top.
    EXPECT_EQ(r.At(340, 250) == 4, c.right) << c.keys;
    EXPECT_EQ(r.At(300, 210) == 4, c.top) << c.keys;
    EXPECT_EQ(r.At(260, 250) == 4, c.left) << c.keys;
    EXPECT_EQ(r.At(300, 290) == 4, c.bottom) << c.keys;
  }
}

TEST(ArcTool, RadiusFromReleaseXAndTheRowOfTheActiveMenu) {
  std::string arc = Item(at::line::kBue) + "key 13 13\nwait 50\n";
  // The drag goes 50 straight down; as only x counts, the radius is 0 and the arc shrinks to its
  // centre dot.
  RunResult below = RunScript(PastTitle() + Item(at::main_line::kStreg) + arc + Drag(300, 250, 300, 300));
  EXPECT_EQ(below.At(300, 250), 4);  // radius 0
  EXPECT_EQ(CanvasCount(below, 4), 1);
  // Drawn from the main line, the row shows the main line again, not the line menu's.
  RunResult fromMain =
      RunScript(PastTitle() + Item(at::main_line::kStreg) + arc + Item(kMenu) + Drag(300, 250, 320, 250));
  RunResult plain = RunScript(PastTitle() + "wait 20\n");
  EXPECT_EQ(Row(fromMain), Row(plain));
  EXPECT_EQ(fromMain.At(320, 250), 4);
  // The counterpart: with the line menu still open, its own row must come back after the angle
  // prompts.
  RunResult inMenu = RunScript(PastTitle() + Item(at::main_line::kStreg) + arc + Drag(300, 250, 320, 250));
  RunResult lineMenu = RunScript(PastTitle() + Item(at::main_line::kStreg));
  EXPECT_EQ(Row(inMenu), Row(lineMenu));
}

// Unlike LineMenuTool, this stays in the menu, so the drawing is done with the menu open.
std::string RectangleTool(int itemX) { return PastTitle() + Item(at::main_line::kRektangel) + Item(itemX); }

TEST(RectangleTools, OutlineFilledAndEcho) {
  // Dragged from the lower right to the upper left, so the corners arrive in reverse order.
  RunResult r = RunScript(RectangleTool(at::rectangle::kNormal) + Drag(110, 110, 100, 100));
  EXPECT_EQ(Count(r, 100, 100, 110, 110, 4), 36);  // 40 less the four corners done twice
  EXPECT_EQ(r.At(100, 100), 0);
  EXPECT_EQ(r.At(105, 100), 4);
  EXPECT_EQ(CanvasCount(r, 15), 0);
  RunResult same = RunScript(RectangleTool(at::rectangle::kNormal) + Click(300, 300));
  EXPECT_EQ(CanvasCount(same, 4), 0);
  RunResult bar = RunScript(RectangleTool(at::rectangle::kUdfyldt) + Drag(110, 110, 100, 100));
  EXPECT_EQ(Count(bar, 100, 100, 110, 110, 1), 121);
  // The same 121, 11 by 11, over the whole Canvas shows that the bar did not spill outside its
  // corners.
  EXPECT_EQ(CanvasCount(bar, 1), 121);
  RunResult echo = RunScript(RectangleTool(at::rectangle::kEkko) + Drag(100, 100, 150, 150));
  EXPECT_GT(CanvasCount(echo, 4), 0);
  EXPECT_EQ(CanvasCount(echo, 15), 0);
}

// Both picks are on the circle menu: first the kind, then how the drag sets the centre.
std::string CircleTool(int itemX, int modeX) {
  return PastTitle() + Item(at::main_line::kCirkel) + Item(itemX) + Item(modeX);
}

TEST(CircleTools, BothCentreModes) {
  // The radius is the distance in x, 330 - 300 = 30; the 40 moved in y play no part.
  RunResult one =
      RunScript(CircleTool(at::circle::kNormal, at::circle::kFromCentre) + Drag(300, 200, 330, 240));
  EXPECT_EQ(one.At(330, 200), 4);
  EXPECT_EQ(one.At(300, 230), 4);
  EXPECT_EQ(one.At(300, 200), 0);
  RunResult two =
      RunScript(CircleTool(at::circle::kNormal, at::circle::kFromEdge) + Drag(300, 200, 330, 240));
  // Here press and release x are the ends of the diameter: 300 to 330 gives centre 315 and radius
  // 15, on the row of the press, so the top is at 200 - 15 = 185.
  EXPECT_EQ(two.At(300, 200), 4);
  EXPECT_EQ(two.At(330, 200), 4);
  EXPECT_EQ(two.At(315, 185), 4);
  RunResult odd =
      RunScript(CircleTool(at::circle::kNormal, at::circle::kFromEdge) + Drag(100, 200, 111, 200));
  EXPECT_EQ(odd.At(100, 200), 4);  // centre 105, radius 5
  EXPECT_EQ(odd.At(110, 200), 4);
  EXPECT_EQ(odd.At(111, 200), 0);
  RunResult none =
      RunScript(CircleTool(at::circle::kNormal, at::circle::kFromEdge) + Drag(300, 200, 300, 260));
  // Equal x gives radius 0, and then not even a dot is drawn.
  EXPECT_EQ(CanvasCount(none, 4), 0);
}

TEST(CircleTools, FilledCircleFillsUpToTheForegroundColour) {
  RunResult r =
      RunScript(CircleTool(at::circle::kUdfyldt, at::circle::kFromCentre) + Drag(300, 200, 320, 200));
  // Inside is filled with 1, the edge at 300 + 20 keeps its 4, and beyond it the Canvas is
  // untouched.
  EXPECT_EQ(r.At(300, 200), 1);
  EXPECT_EQ(r.At(315, 200), 1);
  EXPECT_EQ(r.At(320, 200), 4);
  EXPECT_EQ(r.At(330, 200), 0);
  // Mode 2 with no circle still fills from the press point, up to the red frame.
  RunResult all =
      RunScript(CircleTool(at::circle::kUdfyldt, at::circle::kFromEdge) + Drag(300, 200, 300, 260));
  // The whole Canvas, x 7 to 632 and y 37 to 457.
  EXPECT_EQ(CanvasCount(all, 1), 626 * 421);
}

TEST(StarTool, SpraysEightRaysAndTheCentre) {
  RunResult r =
      RunScript(PastTitle() + Item(at::main_line::kPixel) + Item(at::pixel::kStjerne) + Item(kMenu) +
                "move 300 300\nwait 5\npress left\nwait 500\nrelease left\nwait 20\n");
  int n = 0;
  for (int d = 1; d <= 9; ++d) {
    for (int dx : {-1, 0, 1}) {
      for (int dy : {-1, 0, 1}) {
        if (dx || dy) n += r.At(300 + dx * d, 300 + dy * d) == 4;
      }
    }
  }
  // Eight directions times nine distances; with the centre that makes the 73 below, which also
  // shows that no ray goes further than 9.
  EXPECT_EQ(n, 72);
  EXPECT_EQ(r.At(300, 300), 4);
  EXPECT_EQ(CanvasCount(r, 4), 73);
}

TEST(PenTool, CharacterZeroBeforeAnyChoiceThenTheChosenGlyph) {
  std::string pen = PastTitle() + Item(at::main_line::kPixel) + Item(at::pixel::kPenneTyper);
  RunResult zero = RunScript(pen + LeaveAll() + Click(300, 300));
  EXPECT_EQ(CanvasCount(zero, 4), 0);  // the glyph of code 0 is empty
  RunResult block = RunScript(pen + Item(at::pen::kGlyphs[0]) + LeaveAll() + Click(300, 300));
  // The glyph is 8 by 8 with its top left corner at the press point, and the full block sets all
  // 64 pixels.
  EXPECT_EQ(Count(block, 300, 300, 307, 307, 4), 64);
  // Edges of the full-block range.
  for (int x : {72, 73, 77, 78}) {
    RunResult e = RunScript(pen + Item(x) + LeaveAll() + Click(300, 300));
    // Only 73 and 77 choose the full block; 72 and 78 just miss it.
    EXPECT_EQ(CanvasCount(e, 4) == 64, x == 73 || x == 77) << x;
  }
}

TEST(MenuCarryOver, HeldPressActsOnTheNextLineToo) {
  // "(PenneTyper)" held at x 235 also chooses the black square of the pen menu.
  RunResult r = RunScript(PastTitle() + Item(at::main_line::kPixel) +
                          "move 235 473\nwait 5\npress left\nwait 100\nrelease left\nwait 20\n" + LeaveAll() +
                          Click(300, 300));
  EXPECT_GT(CanvasCount(r, 4), 0);
  // Fewer than 64 pixels, so the pen holds a smaller glyph than the full block; more than none, so
  // a choice was made.
  EXPECT_LT(CanvasCount(r, 4), 64);
  // "(Menu)" held leaves the pen and the pixel menus; the main line comes back.
  RunResult held = RunScript(PastTitle() + Item(at::main_line::kPixel) + Item(at::pixel::kPenneTyper) +
                             "move 20 473\nwait 5\npress left\nwait 200\nrelease left\nwait 20\n");
  RunResult plain = RunScript(PastTitle() + "wait 20\n");
  // "(Slut)" lies at the same x as "(Menu)", so a held press that went one line too far would end
  // the program with 0.
  EXPECT_EQ(held.exitCode, 3);
  EXPECT_EQ(Row(held), Row(plain));
  // A quick click leaves only the innermost menu.
  RunResult quick = RunScript(PastTitle() + Item(at::main_line::kPixel) + Item(at::pixel::kPenneTyper) +
                              "move 20 473\nwait 5\npress left\nwait 8\nrelease left\nwait 20\n");
  RunResult pixelMenu = RunScript(PastTitle() + Item(at::main_line::kPixel));
  // Held for 8 polls instead of 200, the press is gone before the pixel menu can act on it.
  EXPECT_EQ(Row(quick), Row(pixelMenu));
}

}  // namespace
