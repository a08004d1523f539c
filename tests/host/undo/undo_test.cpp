// Undo and redo through the real program: each step undone gives the picture as it was
// before it, redone the picture after it. The status strip and the menu row are the
// program's own and are left out of the comparisons.
#include <gtest/gtest.h>

#include "harness.h"
#include "host/undo/picture_history.h"
#include "host/undo/undo_history.h"
#include "platform/graphics.h"
#include "platform/machine.h"

namespace {

bool OutsidePicture(int, int y) { return y < UndoHistory::kTop || y > UndoHistory::kBottom; }

std::string Drag(int x0, int y0, int x1, int y1) {
  return "move " + std::to_string(x0) + " " + std::to_string(y0) + "\nwait 10\npress left\nwait 20\nmove " +
         std::to_string(x1) + " " + std::to_string(y1) + "\nwait 20\nrelease left\nwait 30\n";
}

TEST(Undo, EachStepBackAndForth) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  const std::string start = PastTitle() + Drag(50, 60, 90, 120);  // a pen drag before each step
  struct Step {
    const char* name;
    std::string before;  // leads to the menu the step is taken from
    std::string step;
  };
  const Step kSteps[] = {
      {"a line", Item(at::main_line::kStreg) + Item(at::line::kLigeStreg) + Item(at::kMenu),
       Drag(100, 100, 400, 300)},
      {"a filled rectangle",
       Item(at::main_line::kRektangel) + Item(at::rectangle::kUdfyldt) + Item(at::kMenu),
       Drag(200, 150, 500, 400)},
      {"a line drawn through from its menu", Item(at::main_line::kStreg) + Item(at::line::kLigeStreg),
       Drag(120, 300, 600, 80)},
      {"a text", Item(at::main_line::kTekstLeftEnd) + Item(at::text::kTekst) + "type Hej\nwait 10\n",
       "move 300 200\nwait 10\n" + Click(300, 200) + "wait 30\n"},
      {"(Ny)", "", Item(at::main_line::kNy)},
      {"a load", "", Load("hus") + "wait 30\n"},
  };
  // The picture loaded: another drawing, saved by a run of its own.
  RunScript(Save(PastTitle() + Drag(400, 100, 600, 400), "hus", o) + "wait 30\n", o);
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    const std::string before = start + s.before;
    RunResult was = RunScript(before + "wait 30\n", o);
    RunResult after = RunScript(before + s.step + "wait 30\n", o);
    ASSERT_NE(FirstDifference(after.screen, was.screen, 640, OutsidePicture), "")
        << "the step changes nothing";
    RunResult undone = RunScript(before + s.step + "undo\nwait 30\n", o);
    EXPECT_EQ(FirstDifference(undone.screen, was.screen, 640, OutsidePicture), "") << "undone";
    RunResult redone = RunScript(before + s.step + "undo\nwait 30\nredo\nwait 30\n", o);
    EXPECT_EQ(FirstDifference(redone.screen, after.screen, 640, OutsidePicture), "") << "redone";
  }
}

// Undo asked for in the middle of a drag waits for its end and then takes the drag back;
// two undos take two steps back, and a new change drops what could be redone.
TEST(Undo, DuringADragAndAfterANewChange) {
  const std::string start = PastTitle() + Drag(50, 60, 90, 120);
  RunResult one = RunScript(start + "wait 30\n");
  const std::string during =
      "move 300 300\nwait 10\npress left\nwait 20\nmove 350 320\nwait 5\nundo\nwait 20\n"
      "move 400 330\nwait 20\nrelease left\nwait 30\n";
  EXPECT_EQ(FirstDifference(RunScript(start + during).screen, one.screen, 640, OutsidePicture), "");

  RunResult none = RunScript(PastTitle() + "wait 30\n");
  RunResult both = RunScript(start + Drag(200, 200, 260, 260) + "undo\nwait 30\nundo\nwait 30\n");
  EXPECT_EQ(FirstDifference(both.screen, none.screen, 640, OutsidePicture), "") << "two back";
  RunResult newer = RunScript(start + Drag(200, 200, 260, 260) + "undo\nwait 30\n" +
                              Drag(400, 400, 420, 410) + "redo\nwait 30\n");
  RunResult expected = RunScript(start + Drag(400, 400, 420, 410));
  EXPECT_EQ(FirstDifference(newer.screen, expected.screen, 640, OutsidePicture), "") << "nothing to redo";
}

// A thousand full-Canvas changes stay within the budget; the last hundred undo exactly.
TEST(Undo, AThousandFullCanvasStepsStayWithinTheBound) {
  Graphics g(nullptr, nullptr);
  UndoHistory history;
  history.Reset(g);
  std::vector<std::vector<uint8_t>> pictures;
  for (int i = 0; i < 1000; ++i) {
    g.SetFillStyle(uint16_t(i % 12), uint16_t(1 + i % 15));
    g.Bar(7, 37, 632, 457);
    g.PutPixel(7 + i % 600, 40 + i % 400, 15);
    ASSERT_TRUE(history.Settle(g));
    pictures.emplace_back(g.Pixels(), g.Pixels() + 640 * 480);
  }
  EXPECT_LE(history.Bytes(), UndoHistory::kBudgetBytes);
  EXPECT_GE(history.UndoSteps(), UndoHistory::kMinSteps);
  RecordProperty("undo_bytes", int(history.Bytes()));
  for (int back = 1; back <= 100; ++back) {
    ASSERT_TRUE(history.Undo(g));
    std::vector<uint8_t> now(g.Pixels(), g.Pixels() + 640 * 480);
    ASSERT_EQ(FirstDifference(now, pictures[size_t(999 - back)]), "") << back << " steps back";
  }
}

}  // namespace

// Two fingers on the page's picture: what the first drew since it touched goes, and for a
// tap one step more; a pinch (fingers that moved) takes only the first's marks.
TEST(Undo, TwoFingersTakeBackWhatTheFirstDrew) {
  struct Quiet : Host {
    bool OpenDisplay() override { return true; }
    void BeforePoll(PollKind) override {}
  };
  for (bool tap : {true, false}) {
    SCOPED_TRACE(tap ? "a tap" : "a pinch");
    Quiet host;
    Machine m(host);
    PictureHistory h;
    auto quiet = [&] {
      for (int i = 0; i <= PictureHistory::kQuietRun; ++i) h.AtPoll(Host::PollKind::Mouse, m);
    };
    auto dot = [&](int x, int y) {
      m.graphics.PutPixel(int16_t(x), int16_t(y), 4);
      quiet();
    };
    quiet();
    dot(100, 100);
    dot(200, 200);
    const size_t steps = h.Steps().UndoSteps();
    dot(300, 300);  // the first finger's mark
    HostAction a{HostAction::Kind::UndoTap, {}, {}};
    a.steps = steps;
    a.oneMore = tap;
    h.Request(a);
    h.AtPoll(Host::PollKind::Mouse, m);
    EXPECT_EQ(m.graphics.GetPixel(300, 300), 0) << "the first finger's mark stays";
    EXPECT_EQ(m.graphics.GetPixel(200, 200), tap ? 0 : 4);
    EXPECT_EQ(m.graphics.GetPixel(100, 100), 4);
    EXPECT_EQ(h.Steps().RedoSteps(), tap ? 2u : 1u);
  }
}
