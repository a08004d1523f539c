// Raster tests: the expected pixels are drawn as text, '.' for colour 0, then 1..9, a..f.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Graphics Fresh() { return Graphics(nullptr, nullptr); }

std::string Grid(const Graphics& g, int x0, int y0, int x1, int y1) {
  std::string s;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) s.push_back(".123456789abcdef"[g.GetPixel(x, y) & 15]);
    s.push_back('\n');
  }
  return s;
}

std::vector<uint8_t> Snapshot(const Graphics& g) {
  return std::vector<uint8_t>(g.Pixels(), g.Pixels() + 640 * 480);
}

TEST(Graphics, LinesIncludeBothEndsAndFollowStyles) {
  Graphics g = Fresh();
  g.SetColor(4);
  g.Line(1, 1, 8, 1);
  g.SetLineStyle(1, 0, 1);  // dotted: 1100 1100 ...
  g.Line(1, 3, 8, 3);
  g.SetLineStyle(4, 0xA000, 1);  // the user pattern word
  g.Line(1, 5, 8, 5);
  g.SetLineStyle(0, 0, 3);
  g.Line(2, 7, 2, 9);
  EXPECT_EQ(Grid(g, 0, 0, 9, 10),
            "..........\n"
            ".44444444.\n"
            "..........\n"
            ".44..44...\n"
            "..........\n"
            ".4.4......\n"
            "..........\n"
            ".444......\n"
            ".444......\n"
            ".444......\n"
            "..........\n");
}

TEST(Graphics, AThickPointOrStraightLineGrowsAcrossItsDirection) {
  struct Case {
    int x1, y1, x2, y2;
    const char* grid;
  } cases[] = {
      {2, 2, 2, 2, "......\n..4...\n..4...\n..4...\n......\n"},
      {1, 2, 4, 2, "......\n.4444.\n.4444.\n.4444.\n......\n"},
      {2, 1, 2, 3, "......\n.444..\n.444..\n.444..\n......\n"},
  };
  for (const Case& c : cases) {
    Graphics g = Fresh();
    g.SetColor(4);
    g.SetLineStyle(0, 0, 3);
    g.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Grid(g, 0, 0, 5, 4), c.grid) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST(Graphics, ClearingFindsALoneLitPixelAnywhere) {
  for (int x : {0, 5, 639}) {
    Graphics g = Fresh();
    g.PutPixel(x, 479, 9);
    g.ClearDevice();
    EXPECT_EQ(g.GetPixel(x, 479), 0) << "x " << x;
  }
}

TEST(Graphics, AnyFigureDrawnTwiceInXorLeavesTheScreenAsItWas) {
  Graphics g = Fresh();
  g.SetFillStyle(8, 5);
  g.Bar(0, 0, 300, 300);
  auto before = Snapshot(g);
  g.SetWriteMode(1);
  g.SetColor(15);
  for (int style = 0; style < 5; ++style) {
    for (int thick : {1, 3}) {
      g.SetLineStyle(uint16_t(style), 0x1234, uint16_t(thick));
      g.Line(3, 7, 290, 151);
      g.Line(3, 7, 290, 151);
      g.Rectangle(250, 40, 10, 200);
      g.Rectangle(250, 40, 10, 200);
      g.MoveTo(5, 5);
      g.LineTo(100, 280);
      g.MoveTo(5, 5);
      g.LineTo(100, 280);
      EXPECT_EQ(Snapshot(g), before) << "style " << style << " thickness " << thick;
    }
  }
}

TEST(Graphics, XorRectangleCombinesItsCornersTwice) {
  Graphics g = Fresh();
  g.SetWriteMode(1);
  g.SetColor(4);
  g.Rectangle(1, 1, 4, 3);
  EXPECT_EQ(Grid(g, 0, 0, 5, 4),
            "......\n"
            "..44..\n"
            ".4..4.\n"
            "..44..\n"
            "......\n");
  g.Rectangle(6, 6, 6, 6);  // one point, four times
  EXPECT_EQ(g.GetPixel(6, 6), 0);
}

TEST(Graphics, BarTakesCornersInEitherOrderAndPatternsAlignToTheScreen) {
  Graphics a = Fresh();
  Graphics b = Fresh();
  a.SetFillStyle(3, 2);
  b.SetFillStyle(3, 2);
  a.Bar(3, 2, 12, 9);
  b.Bar(12, 9, 3, 2);
  EXPECT_EQ(Snapshot(a), Snapshot(b));
  // Light slashes: bit (7 - y mod 8) of each row, whatever the bar's corner.
  EXPECT_EQ(Grid(a, 3, 2, 12, 4),
            "..2.......\n"
            ".2.......2\n"
            "2.......2.\n");
  Graphics c = Fresh();
  c.SetColor(7);
  c.Bar(0, 0, 5, 5);
  c.SetFillStyle(0, 9);  // empty: background only
  c.Bar(1, 1, 2, 2);
  EXPECT_EQ(c.GetPixel(1, 1), 0);
}

TEST(Graphics, FloodFillStopsAtTheBorderAndEndsWhateverThePatternPaints) {
  Graphics g = Fresh();
  g.SetColor(4);
  g.Rectangle(0, 0, 6, 4);
  g.PutPixel(3, 2, 4);
  g.SetFillStyle(1, 4);  // paints the border colour itself
  g.FloodFill(1, 1, 4);
  EXPECT_EQ(Grid(g, 0, 0, 7, 5),
            "4444444.\n"
            "4444444.\n"
            "4444444.\n"
            "4444444.\n"
            "4444444.\n"
            "........\n");
  // A gap in the border leaks out; a seed on the border or off the screen fills nothing.
  Graphics h = Fresh();
  h.SetColor(4);
  h.Rectangle(0, 0, 4, 4);
  h.PutPixel(4, 2, 0);
  h.SetFillStyle(0, 1);  // leaves the black pixels black
  h.FloodFill(2, 2, 4);
  h.SetFillStyle(1, 3);
  h.FloodFill(0, 0, 4);
  h.FloodFill(-1, 700, 4);
  h.FloodFill(2, 2, 4);
  EXPECT_EQ(h.GetPixel(2, 2), 3);
  EXPECT_EQ(h.GetPixel(600, 400), 3);
  EXPECT_EQ(h.GetPixel(0, 0), 4);
}

TEST(Graphics, NothingIsWrittenOutsideTheScreen) {
  Graphics g = Fresh();
  g.SetColor(15);
  g.SetLineStyle(0, 0, 3);
  g.Line(-32768, -5, 32767, 479);
  g.Rectangle(-10, -10, 649, 489);
  g.Circle(0, 0, 65535);
  g.Circle(320, 240, 400);
  g.Arc(639, 479, -90, 360, 30000);
  g.SetFillStyle(1, 2);
  g.Bar(-32768, -32768, 32767, 32767);
  g.PutPixel(-1, 480, 3);
  g.SetTextStyle(0, 1, 10);
  g.OutTextXY(630, 470, "Malerik");
  EXPECT_EQ(g.GetPixel(-1, 0), 0);
  EXPECT_EQ(g.GetPixel(640, 479), 0);
  EXPECT_EQ(g.GetPixel(0, 0), 2);
}

TEST(Graphics, PutPixelKeepsTheLowFourBits) {
  Graphics g = Fresh();
  g.PutPixel(5, 5, 0x1F3);
  EXPECT_EQ(g.GetPixel(5, 5), 3);
}

TEST(Graphics, CirclesAreRoundAndArcsRunCounterClockwise) {
  Graphics g = Fresh();
  g.SetColor(14);
  g.Circle(100, 100, 20);
  EXPECT_EQ(g.GetPixel(120, 100), 14);
  EXPECT_EQ(g.GetPixel(80, 100), 14);
  EXPECT_EQ(g.GetPixel(100, 80), 14);
  EXPECT_EQ(g.GetPixel(100, 120), 14);
  EXPECT_EQ(g.GetPixel(100, 100), 0);
  Graphics a = Fresh();
  a.SetColor(1);
  a.Arc(100, 100, 0, 90, 20);  // from three o'clock up to twelve
  EXPECT_EQ(a.GetPixel(120, 100), 1);
  EXPECT_EQ(a.GetPixel(100, 80), 1);
  EXPECT_EQ(a.GetPixel(100, 120), 0);
  EXPECT_EQ(a.GetPixel(80, 100), 0);
  Graphics b = Fresh();
  b.SetColor(1);
  b.Arc(100, 100, int16_t(-90), 0, 20);  // -90 is 270: the lower right quarter
  EXPECT_EQ(b.GetPixel(100, 120), 1);
  EXPECT_EQ(b.GetPixel(100, 80), 0);
  Graphics full = Fresh();
  full.SetColor(1);
  full.Arc(100, 100, 0, 360, 20);
  Graphics circle = Fresh();
  circle.SetColor(1);
  circle.Circle(100, 100, 20);
  EXPECT_EQ(Snapshot(full), Snapshot(circle));
}

TEST(Graphics, BitmapTextPaintsOnlyGlyphPixelsAtEverySize) {
  Graphics g = Fresh();
  g.SetColor(2);
  g.Bar(0, 0, 40, 40);  // fill colour 15 solid by default
  g.SetColor(4);
  g.OutTextXY(0, 0, "\xDB");  // the full block: an 8 x 8 cell
  EXPECT_EQ(g.GetPixel(7, 7), 4);
  EXPECT_EQ(g.GetPixel(8, 8), 15);
  g.OutTextXY(10, 10, " ");  // a space paints nothing
  EXPECT_EQ(g.GetPixel(12, 12), 15);
  g.SetTextStyle(0, 0, 2);
  g.OutTextXY(20, 20, "\xDB");
  EXPECT_EQ(g.GetPixel(35, 35), 4);
  EXPECT_EQ(g.GetPixel(36, 36), 15);
  // Vertical text reads upwards: the first character at the bottom of its box.
  Graphics v = Fresh();
  v.SetColor(4);
  v.SetTextStyle(0, 1, 1);
  v.OutTextXY(0, 0, "\xDB ");
  EXPECT_EQ(v.GetPixel(0, 8), 4);
  EXPECT_EQ(v.GetPixel(0, 0), 0);
}

}  // namespace

namespace {

// Every drawing operation with seeded random arguments, far off the screen included, summed
// into one checksum of the screen. The sum was taken from the first, pixel-by-pixel version
// of the library, so a faster one must give the very same pixels.
// Random operations from a fresh screen; the checksum of the pixels they leave.
uint64_t RandomOperations(uint32_t seed, int count) {
  Graphics g = Fresh();
  uint32_t state = seed;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return int((state >> 8) & 0xFFFF);
  };
  auto coord = [&](int span) { return next() % (span + 400) - 200; };
  for (int i = 0; i < count; ++i) {
    g.SetColor(uint16_t(next() & 15));
    g.SetWriteMode(int16_t(next() & 1));
    g.SetLineStyle(uint16_t(next() % 5), uint16_t(next()), (next() & 1) ? 3 : 1);
    g.SetFillStyle(uint16_t(next() % 12), uint16_t(next() & 15));
    switch (next() % 8) {
      case 0:
        g.Line(coord(640), coord(480), coord(640), coord(480));
        break;
      case 1:
        g.Rectangle(coord(640), coord(480), coord(640), coord(480));
        break;
      case 2:
        g.Bar(coord(640), coord(480), coord(640), coord(480));
        break;
      case 3:
        g.Circle(coord(640), coord(480), uint16_t(next() % 300));
        break;
      case 4:
        g.Arc(coord(640), coord(480), int16_t(next() % 720 - 360), int16_t(next() % 720 - 360),
              uint16_t(next() % 300));
        break;
      case 5:
        g.FloodFill(coord(640), coord(480), uint16_t(next() & 15));
        break;
      case 6:
        g.PutPixel(coord(640), coord(480), uint16_t(next()));
        break;
      case 7:
        g.SetTextStyle(0, uint16_t(next() & 1), uint16_t(1 + next() % 4));
        g.OutTextXY(coord(640), coord(480), "Malerik \x91\x9B\x86");
        break;
    }
  }
  uint64_t sum = 0;
  const uint8_t* p = g.Pixels();
  for (size_t i = 0; i < 640 * 480; ++i) sum = sum * 31 + p[i];
  return sum;
}

// The long sequence's sum was taken from the first, pixel-by-pixel library.
TEST(Graphics, SeededRandomOperationsGiveTheKnownChecksum) {
  EXPECT_EQ(RandomOperations(12345, 4000), 10168928974227039920u);
}

// Short sequences, each its own case with its own sum, so that a failure names the seed
// whose few operations went wrong (they run the same library as the long one above).
class GraphicsSeed : public ::testing::TestWithParam<std::pair<uint32_t, uint64_t>> {};

TEST_P(GraphicsSeed, RandomOperationsGiveTheirChecksum) {
  EXPECT_EQ(RandomOperations(GetParam().first, 24), GetParam().second) << "seed " << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(Graphics, GraphicsSeed,
                         ::testing::ValuesIn(std::vector<std::pair<uint32_t, uint64_t>>{
                             {1, 16577636238111598412u},
                             {2, 7199623210202263907u},
                             {3, 16952869638973864318u},
                             {4, 6984601424542754832u},
                             {5, 13078970706831338551u},
                             {6, 7780144858394813847u},
                             {7, 10530731994086994338u},
                             {8, 3468493175587799892u},
                             {9, 10996272563683504245u},
                             {10, 3732734775804637973u},
                             {11, 5541865209897088942u},
                             {12, 16773999718462265320u},
                             {13, 18281376284350304109u},
                             {14, 5370953863688651339u},
                             {15, 7694501243719176060u},
                             {16, 17501280561694329749u},
                         }),
                         [](const auto& info) { return "seed" + std::to_string(info.param.first); });

}  // namespace

namespace {

TEST(Graphics, PixelRowsClipAndKeepTheLowFourBits) {
  Graphics g = Fresh();
  const uint8_t colors[5] = {0x11, 0x22, 0x3F, 4, 5};
  g.PutPixelRow(-2, 0, colors, 5);
  g.PutPixelRow(637, 1, colors, 5);
  g.PutPixelRow(0, 480, colors, 5);  // below the screen: nothing
  EXPECT_EQ(Grid(g, 0, 0, 4, 0), "f45..\n");
  EXPECT_EQ(Grid(g, 635, 1, 639, 1), "..12f\n");
  uint8_t back[5] = {9, 9, 9, 9, 9};
  g.GetPixelRow(637, 1, back, 5);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 5), (std::vector<uint8_t>{1, 2, 15, 0, 0}));
  g.GetPixelRow(-3, 0, back, 5);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 5), (std::vector<uint8_t>{0, 0, 0, 15, 4}));
}

}  // namespace
