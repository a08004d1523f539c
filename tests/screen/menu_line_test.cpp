// The menu lines' table: every hit range lies on the text of its own item.
#include "screen/menu_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
