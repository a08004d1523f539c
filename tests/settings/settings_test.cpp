#include <gtest/gtest.h>

#include "harness.h"

namespace {

std::string Hold(int x) { return Click(x, kRowY, 200); }

// The pixel menu's "(Farve)", then "(Forgrund)" or "(Baggrund)".
std::string Palette(bool fore) {
  return PastTitle() + Item(at::main_line::kPixel) + Item(at::pixel::kFarve) +
         Item(fore ? at::color_target::kForgrund : at::color_target::kBaggrund);
}

TEST(ColorPicker, PaletteRangesDecideAndTheSwatchFollows) {
  struct Case {
    int x;
    uint8_t colour;
  } cases[] = {{153, 0}, {177, 0},  {178, 4},  {190, 4}, {191, 1}, {212, 1},
               {213, 4}, {611, 15}, {632, 15}, {604, 4}, {580, 14}};
  for (const Case& c : cases) {
    RunResult r = RunScript(Palette(true) + Item(c.x));
    EXPECT_EQ(r.At(620, 5), c.colour) << c.x;
    EXPECT_EQ(r.At(620, 18), 1) << c.x;
  }
}

// Points of "(Baggrund)" over the swatches of black (0) and green (2) on the palette line.
constexpr int kBaggrundOverBlack = 175, kBaggrundOverGreen = 225;

TEST(ColorPicker, HeldPressOnBaggrundChoosesAtOnceAndMenuHeldLeavesEverything) {
  const std::string farve = PastTitle() + Item(at::main_line::kPixel) + Item(at::pixel::kFarve);
  RunResult zero = RunScript(farve + Item(kBaggrundOverBlack));
  EXPECT_EQ(zero.At(620, 18), 0);
  RunResult two = RunScript(farve + Item(kBaggrundOverGreen));
  EXPECT_EQ(two.At(620, 18), 2);
  RunResult fore = RunScript(farve + Item(at::color_target::kForgrund));
  EXPECT_EQ(fore.At(620, 5), 4);
  RunResult all = RunScript(Palette(true) + Item(at::Swatch(10)) + Hold(at::kMenu));
  RunResult plain = RunScript(PastTitle() + "wait 20\n");
  EXPECT_EQ(Row(all), Row(plain));
  EXPECT_EQ(all.At(620, 5), 10);
}

TEST(ColorPicker, DrawingThroughUsesTheNewColour) {
  RunResult r = RunScript(Palette(true) + Item(at::Swatch(9)) + Click(300, 300) + Click(300, 463));
  EXPECT_EQ(r.At(300, 300), 9);
  EXPECT_EQ(Count(r, 7, 37, 632, 457, 9), 1);
}

// "(Linie type)" at x 120, clear of the "(Linie)" range that a held press would also hit;
// "(Linie)" at x 80, clear of "(Prikket)" below it, for the same reason.
constexpr int kLinieType = 120, kLinie = 80;
// Between "(Normal)" and "(Prikket)" on the line of styles.
constexpr int kBetweenStyles = 70;
std::string LineSettings() { return PastTitle() + Item(at::main_line::kSaetLF) + Item(kLinieType); }
std::string StraightLineTool() {
  return Item(at::main_line::kStreg) + Item(at::line::kLigeStreg) + Hold(at::kMenu);
}

TEST(ChoiceLines, StoreAndCloseOrCloseWithoutChange) {
  // Dotted style, then a line drawn through from the line settings menu.
  std::string line =
      "move 100 100\nwait 5\npress left\nwait 30\nmove 115 100\nwait 30\nrelease left\nwait 30\n";
  // (Linie) opens the styles; (Prikket) stores 1 and closes.
  RunResult dotted = RunScript(LineSettings() + Item(kLinie) + Item(at::line_style::kPrikket) +
                               Hold(at::kMenu) + StraightLineTool() + line);
  EXPECT_EQ(Grid(dotted, 100, 100, 115, 100), "44..44..44..44..\n");
  // A press in the Canvas closes the choice line with no change; one between values keeps it open.
  RunResult kept = RunScript(LineSettings() + Item(kLinie) + Click(300, 300) + Hold(at::kMenu) +
                             StraightLineTool() + line);
  EXPECT_EQ(Count(kept, 100, 100, 115, 100, 4), 16);
  RunResult open = RunScript(LineSettings() + Item(kLinie) + Item(kBetweenStyles));
  RunResult styles = RunScript(LineSettings() + Item(kLinie));
  EXPECT_EQ(Row(open), Row(styles));
}

TEST(PatternEntry, TypedPatternsAndTheirLines) {
  struct Case {
    std::string typed;
    std::string pixels;  // 16 pixels of a line drawn afterwards
  } cases[] = {
      {"$AAAA", "4.4.4.4.4.4.4.4."}, {"$aaaa", "4.4.4.4.4.4.4.4."},  {"$FF", "........44444444"},
      {"-1", "4444444444444444"},    {"99999", "4....44.4..44444"},  {" $12", "...........4..4."},
      {"", "4444444444444444"},      {"$", "4444444444444444"},      {"12x", "4444444444444444"},
      {"1 2", "4444444444444444"},   {"$F0F0F", "4444....4444...."},  // five characters kept: $F0F0
  };
  for (const Case& c : cases) {
    std::string s =
        LineSettings() + Item(at::line_settings::kMoenster) + Item(at::line_pattern::kBrugerDefineret) +
        "type " + c.typed + "\nkey 13\nwait 50\n" + Hold(at::kMenu) + StraightLineTool() +
        "move 100 100\nwait 5\npress left\nwait 30\nmove 115 100\nwait 30\nrelease left\nwait 30\n";
    RunResult r = RunScript(s);
    EXPECT_EQ(Grid(r, 100, 100, 115, 100), c.pixels + "\n") << "typed '" << c.typed << "'";
  }
}

// Starts the text tool with a press short enough that the tool does not see it held: a
// press of one poll, placed where the text menu's pass reads the button.
std::string StartTextTool(const std::string& prefix) {
  for (int k = 0; k < 12; ++k) {
    std::string s = prefix + "move " + std::to_string(at::text::kTekst) + " 473\nwait " + std::to_string(k) +
                    "\npress left\nwait 1\nrelease left\nwait 30\n";
    RunResult r = RunScript(s);
    if (Count(r, 0, 471, 95, 478, 4) > 0 && Count(r, 200, 471, 639, 478, 4) == 0) return s;
  }
  ADD_FAILURE() << "the text tool did not start";
  return prefix;
}

std::string PlaceAt(int x, int y) {
  return "move " + std::to_string(x) + " " + std::to_string(y) +
         "\nwait 5\npress left\nwait 5\nrelease left\nwait 50\n";
}

TEST(TextTool, TypeAheadControlCharactersAndTheLimit) {
  // Keys typed before the tool starts become its first characters.
  RunResult r = RunScript(StartTextTool(PastTitle() + Item(at::main_line::kTekst)) +
                          "type Hej\nkey 8\nwait 50\n" + PlaceAt(200, 200));
  EXPECT_GT(Count(r, 200, 200, 231, 207, 4), 20);
  EXPECT_EQ(Count(r, 200, 208, 300, 260, 4), 0);
  // 300 characters: the echo stops growing at 255, the placed text holds 255.
  std::string many(300, 'W');
  RunResult l = RunScript(StartTextTool(PastTitle() + Item(at::main_line::kTekst)) + "type " + many +
                          "\nwait 400\n" + "move 7 300\nwait 5\npress left\nwait 5\nrelease left\nwait 50\n");
  EXPECT_GT(Count(l, 600, 300, 632, 307, 4), 0);  // clipped at the screen's edge
  EXPECT_EQ(l.exitCode, 3);
}

// In the narrow stroked font 255 characters fit on the screen: the 255th shows, and what
// comes after it is dropped.
TEST(TextTool, KeepsTwoHundredAndFiftyFiveCharacters) {
  // "(Småa)" at its right end, clear of "(Retning)" on the text line it goes back to.
  const std::string small =
      StartTextTool(PastTitle() + Item(at::main_line::kTekst) + Item(at::text::kFont) + Item(189));
  auto placed = [&](size_t n) {
    RunResult r = RunScript(small + "type " + std::string(n, 'l') + "\nwait 3000\n" + PlaceAt(8, 200));
    return r.screen;
  };
  const std::vector<uint8_t> full = placed(255);
  EXPECT_NE(FirstDifference(full, placed(254)), "") << "the 255th character";
  EXPECT_EQ(FirstDifference(full, placed(300)), "") << "nothing after it";
  EXPECT_GT(CanvasCount(RunResult{0, full, {}, 0}, 4), 255) << "the text was placed";
}

TEST(TextTool, EveryFontPlacesTextAtThePointer) {
  // Font items clear of the text line's items, which a held press would also hit; the sans
  // serif item lies under "(Størrelse)", whose choice line a press in the Canvas closes.
  const int fontX[] = {45, 110, 189, 250, 325};
  for (int font = 0; font <= 4; ++font) {
    std::string pre = PastTitle() + Item(at::main_line::kTekst) + Item(at::text::kFont) + Item(fontX[font]) +
                      (font == 3 ? Click(300, 300) : "");
    RunResult f =
        RunScript(StartTextTool(pre) + "type \u00C6bleskiver p\u00E5 \u00F8\nwait 50\n" + PlaceAt(100, 200));
    EXPECT_GT(Count(f, 100, 195, 500, 260, 4), 30) << "font " << font;
    EXPECT_EQ(Count(f, 7, 37, 99, 457, 4), 0) << "font " << font;
  }
  RunResult empty = RunScript(StartTextTool(PastTitle() + Item(at::main_line::kTekst)) + PlaceAt(200, 200));
  EXPECT_EQ(Count(empty, 7, 37, 632, 457, 4), 0);
}

}  // namespace
