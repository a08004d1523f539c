// The menu lines' table: every hit range lies on the text of its own item.
#include "screen/menu_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "state/drawing_state.h"
#include "tools/run_tool.h"

namespace {

struct Span {
  int lo, hi;  // pixels of the row, both included
};

// The items of a line's text as pixel spans: from each "(" to its ")", or to the last
// letter before the next "(" where a label is not closed ("(Lagkage").
std::vector<Span> ItemSpans(const std::string& text) {
  std::vector<Span> spans;
  for (size_t i = text.find('('); i != std::string::npos; i = text.find('(', i + 1)) {
    size_t end = text.find(')', i);
    size_t next = text.find('(', i + 1);
    if (end == std::string::npos || (next != std::string::npos && next < end)) {
      end = (next == std::string::npos ? text.size() : next) - 1;
      while (text[end] == ' ') --end;
    }
    spans.push_back({int(i) * 8, int(end) * 8 + 7});
  }
  return spans;
}

TEST(MenuLines, EveryRangeLiesOnItsOwnItem) {
  for (int id = 0; id < 28; ++id) {
    const auto line = MenuLineId(id);
    const auto& items = MenuLineItems(line);
    std::vector<Span> spans;
    if (line == mlPalette) {
      // "(Menu)", then a swatch of three blocks for each colour from x 160 on.
      spans.push_back({0, 47});
      for (int c = 0; c < 16; ++c) spans.push_back({160 + 30 * c, 160 + 30 * c + 23});
    } else {
      spans = ItemSpans(MenuLineText(line));
    }
    ASSERT_LE(items.size(), spans.size()) << "line " << id << " has more ranges than items";
    for (size_t k = 0; k < items.size(); ++k) {
      SCOPED_TRACE("line " + std::to_string(id) + ", item " + std::to_string(k));
      const HitRange r = items[k];
      EXPECT_LE(r.lo, r.hi);
      EXPECT_TRUE(r.lo <= spans[k].hi && r.hi >= spans[k].lo) << r.lo << ".." << r.hi << " misses its item";
      if (k > 0) {
        EXPECT_GT(int(r.lo), spans[k - 1].hi) << "reaches the item before";
      }
      if (k + 1 < spans.size()) {
        EXPECT_LT(int(r.hi), spans[k + 1].lo) << "reaches the item after";
      }
      if (k > 0) {
        EXPECT_GT(r.lo, items[k - 1].hi) << "overlaps the range before";
      }
    }
  }
}

// A press at each end of a tool's range chooses it; a pixel further out does not. (The
// tool chosen at start is the pixel tool.)
TEST(MenuLines, ToolRangesEndWhereTheyShould) {
  struct Press {
    int open;  // the main line's x that opens the menu; on no item of the menu itself
    int x;
    uint8_t tool;
  };
  const Press kPresses[] = {
      {160, 74, toolLine},
      {160, 147, toolLine},
      {160, 73, toolPixel},
      {160, 148, toolPixel},
      {160, 186, toolFreehand},
      {160, 236, toolFreehand},
      {160, 185, toolPixel},
      {160, 237, toolPixel},
      {160, 274, toolFan},
      {160, 308, toolFan},
      {160, 309, toolPixel},
      {220, 74, toolRectangle},
      {220, 116, toolRectangle},
      {220, 117, toolPixel},
      {220, 154, toolFilledRectangle},
      {220, 204, toolFilledRectangle},
      {220, 153, toolPixel},
      {220, 242, toolEchoRectangle},
      {220, 268, toolEchoRectangle},
      {220, 269, toolPixel},
      {340, 74, toolCircle},
      {340, 116, toolCircle},
      {340, 154, toolFilledCircle},
      {340, 204, toolFilledCircle},
      {340, 205, toolPixel},
      {90, 144, toolStar},
      {90, 196, toolStar},
      {90, 143, toolPixel},
      {90, 197, toolPixel},
  };
  for (const Press& p : kPresses) {
    RunScript(PastTitle() + Item(p.open) + Click(p.x, 473) + "wait 5\n");
    EXPECT_EQ(DrawingState.CurrentTool, p.tool) << "a press at " << p.x << " under the menu of " << p.open;
  }
}

// A press at each end of a main item opens its menu; a pixel further out leaves the main line.
TEST(MenuLines, MainRangesEndWhereTheyShould) {
  const std::string mainRow = Row(RunScript(PastTitle() + "wait 5\n"));
  const int kEnds[][2] = {{74, 108}, {146, 180}, {218, 283}, {322, 363}, {402, 435}, {474, 508}, {546, 580}};
  for (const auto& e : kEnds) {
    // Short presses, so that nothing is held on into the menu opened.
    auto at = [](int x) { return RunScript(PastTitle() + Click(x, 473, 12) + "wait 5\n"); };
    const std::string opened = Row(at((e[0] + e[1]) / 2));
    EXPECT_NE(opened, mainRow);
    EXPECT_EQ(Row(at(e[0])), opened) << "a press at " << e[0];
    EXPECT_EQ(Row(at(e[1])), opened) << "a press at " << e[1];
    EXPECT_EQ(Row(at(e[0] - 1)), mainRow) << "a press at " << e[0] - 1;
    EXPECT_EQ(Row(at(e[1] + 1)), mainRow) << "a press at " << e[1] + 1;
  }
}

}  // namespace
