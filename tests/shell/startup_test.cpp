/*
 * Drives the program through whole runs from event scripts and judges each by its exit code,
 * console lines and a few pixels of the screen left at the end. The title tests look for what gets
 * past the first screen. The startup tests swap the data directory for an empty, partial or
 * damaged one: a bad driver file must stop the run, a bad font file must not.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "harness.h"

namespace {

// Both pixels must match: a screen that was never drawn is 0 at (1, 1) too, but fails on the 15 at
// (0, 30).
bool LeftTitle(const RunResult& r) { return r.At(1, 1) == 0 && r.At(0, 30) == 15; }

std::string PressAt(int x, int y, const std::string& button = "left") {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 5\npress " + button +
         "\nwait 20\nrelease " + button + "\nwait 20\n";
}

TEST(TitleScreen, OkButtonAnswersInsideItsHitAreaOnly) {
  // The first two points are opposite corners of the hit area, x 271 to 329 and y 330 to 348, both
  // ends included. The last four lie one pixel outside each side.
  struct Case {
    int x, y;
    bool leaves;
  } cases[] = {{271, 330, true},  {329, 348, true},  {300, 340, true}, {270, 340, false},
               {330, 340, false}, {300, 329, false}, {300, 349, false}};
  for (const Case& c : cases) {
    RunResult r = RunScript(PressAt(c.x, c.y));
    // None of these scripts quits the program, so 3 is expected whether or not the title was left.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(LeftTitle(r), c.leaves) << c.x << "," << c.y;
  }
}

TEST(TitleScreen, StartsOutsideTheButtonAndIgnoresOtherKeysAndButtons) {
  RunResult r = RunScript(
      "wait 5\npress left\nwait 20\nrelease left\n"  // at (288, 354), on the frame
      "key 32 27 65 0 72\nwait 30\n" +
      PressAt(300, 340, "right") + PressAt(300, 340, "middle"));
  EXPECT_FALSE(LeftTitle(r));
  // The "a" before Enter must be passed over, not block the key after it.
  EXPECT_TRUE(LeftTitle(RunScript("key 97 13\nwait 20\n")));
}

// The button goes down outside the button's area, so it is the held state inside it that counts,
// not where the press began.
TEST(TitleScreen, PressHeldWhileMovingInLeaves) {
  RunResult r = RunScript("move 100 100\nwait 5\npress left\nwait 20\nmove 300 340\nwait 20\n");
  EXPECT_TRUE(LeftTitle(r));
}

TEST(Startup, SlutEndsWithZeroAndBreakWith255) {
  EXPECT_EQ(RunScript(PastTitle() + Click(20, 473)).exitCode, 0);
  EXPECT_EQ(RunScript("break\nkey 65\nwait 10\n").exitCode, 255);
}

TEST(Startup, MissingDriverFileGivesTwoLinesAndExitOne) {
  RunOptions o;
  o.dataDir = TempDir();
  RunResult r = RunScript("wait 100\n", o);
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.console.size(), 2u);
  EXPECT_EQ(r.console[0], "Grafikfejl: Device driver file not found (VGA.DRV)");
  EXPECT_EQ(r.console[1], "Programmet afbrudt...");
  EXPECT_EQ(r.At(0, 0), 0);  // no title screen
  o.display = false;
  o.dataDir.clear();
  r = RunScript("wait 100\n", o);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.console[0], "Grafikfejl: Graphics hardware not detected");
}

TEST(Startup, MissingFontFileDrawsTheNameInTheBitmapFont) {
  fs::path data = TempDir();
  fs::create_directories(data / "grafik");
  // Only the driver is copied, so graphics start and the font is the one file missing.
  fs::copy_file(fs::path(MALERIK_BUILD_DIR) / "data/grafik/VGA.DRV", data / "grafik/VGA.DRV");
  RunOptions o;
  o.dataDir = data;
  RunResult r = RunScript("wait 50\n", o);
  EXPECT_EQ(r.exitCode, 3);
  // The box is seven letters of 8 pixels, x 80 to 135, and one letter high, y 100 to 107.
  int yellow = 0;
  for (int y = 100; y < 108; ++y) {
    for (int x = 80; x < 136; ++x) yellow += r.At(x, y) == 14;
  }
  EXPECT_GT(yellow, 40);  // "Malerik" at size 1, 8 x 8
  EXPECT_EQ(r.At(80, 120), 0);
}

}  // namespace

namespace {

// A data directory holding the build's files, with one of them replaced.
fs::path DataWith(const std::string& file, const std::string& bytes) {
  fs::path data = TempDir();
  fs::copy(fs::path(MALERIK_BUILD_DIR) / "data", data, fs::copy_options::recursive);
  // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
  // before a run opens the file.
  std::ofstream(data / "grafik" / file, std::ios::binary | std::ios::trunc) << bytes;
  return data;
}

TEST(Startup, DamagedDriverOrFontFiles) {
  RunOptions o;
  // An empty file, one cut off inside its palette line and one of plain rubbish must all give the
  // "invalid" message, not the "not found" one.
  for (const std::string& bytes :
       {std::string(), std::string("MALERIK-DRIVER 1\nmode 640 480 16\npalette 0000"),
        std::string(4000, '\xFF')}) {
    o.dataDir = DataWith("VGA.DRV", bytes);
    RunResult r = RunScript("wait 100\n", o);
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.console.size(), 2u);
    EXPECT_EQ(r.console[0], "Grafikfejl: Invalid device driver file (VGA.DRV)");
  }
  // A damaged font is as good as a missing one: the title in the bitmap font, and on.
  for (const std::string& bytes : {std::string("PK\x08\x08"), std::string(13000, '\x7F')}) {
    o.dataDir = DataWith("GOTHIC.FNT", bytes);
    RunResult r = RunScript("wait 50\n", o);
    EXPECT_EQ(r.exitCode, 3);
    int yellow = 0;
    for (int y = 100; y < 108; ++y) {
      for (int x = 80; x < 136; ++x) yellow += r.At(x, y) == 14;
    }
    EXPECT_GT(yellow, 40);
  }
}

}  // namespace
