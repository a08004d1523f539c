// The mouse driver, the BIOS answers, the keyboard and the DOS names.
#include <gtest/gtest.h>

#include <fstream>

#include "harness.h"
#include "host/headless/headless_host.h"
#include "mouse_module/mouse_module.h"
#include "platform/machine.h"
#include "state/program_variable.h"

namespace {

// Checks the machine's parts directly, with no program script driving them. A test feeds the
// host's side of a fresh Machine, such as mouse moves and buttons, and reads the result through
// the program's free functions. Those functions take no machine argument but still reach the one
// the test has just built, so a Pc must exist before they are called. The DOS file tests need no
// machine: they map drives onto a temporary folder and compare result codes and resolved paths.
struct Pc {
  HeadlessHost host{{ScriptLine{ScriptLine::Wait, 0, 0, 0, 0, 1000000}}, "test"};
  // Members are built in declaration order, so host must stay above m, which is constructed from
  // it.
  Machine m{host};
};

TEST(MouseDriver, WindowCornersInEitherOrderConfineTheHotSpot) {
  Pc pc;
  ResetProgramVariables();
  MouseWindow(632, 476, 7, 37);
  pc.m.mouse.HostMove(0, 1000);
  EXPECT_EQ(MouseX(), 7);
  EXPECT_EQ(MouseY(), 476);
  // Equal x corners leave a window one column wide, so x 500 is pulled back to 100, and y 10 is
  // raised to the top edge, 50.
  MouseWindow(100, 50, 100, 300);
  pc.m.mouse.HostMove(500, 10);
  EXPECT_EQ(MouseX(), 100);
  EXPECT_EQ(MouseY(), 50);
}

TEST(MouseDriver, HideCountAndButtonMasks) {
  Pc pc;
  MouseDriver& d = pc.m.mouse;
  EXPECT_FALSE(d.Visible());  // a reset leaves one hide
  MouseShow();
  EXPECT_TRUE(d.Visible());
  MouseShow();  // never below zero
  // The hide count runs 0, 1, 2, 1 here, so the pointer is still hidden. Had the extra show taken
  // it to -1, the same calls would end at 0 and show the pointer.
  MouseHide();
  MouseHide();
  MouseShow();
  EXPECT_FALSE(d.Visible());
  MouseShow();
  EXPECT_TRUE(d.Visible());
  // The host numbers its buttons from 0 while ButtonUp takes a bit mask: button 1 is mask 2 and
  // button 2 is mask 4.
  d.HostButton(1, true);
  d.HostButton(2, true);
  EXPECT_TRUE(ButtonUp(1));
  EXPECT_FALSE(ButtonUp(4));
  EXPECT_FALSE(ButtonUp(2));
  MouseReset();
  EXPECT_FALSE(d.Visible());
  EXPECT_EQ(d.CurrentHandler(), nullptr);
}

TEST(MouseDriver, HandlerSeesPressesOnlyAndMergesThem) {
  Pc pc;
  ResetProgramVariables();
  MouseSetHandler(42);
  pc.m.mouse.HostMove(50, 50);
  pc.m.mouse.HostButton(0, false);
  EXPECT_EQ(MouseEventFlag, 0);
  pc.m.mouse.HostButton(2, true);
  EXPECT_EQ(MouseEventFlag, 1);
  pc.m.mouse.HostButton(2, false);
  MouseEventFlag = 0;
  // The flag is not cleared between these two presses, and it stays 1 instead of counting to 2.
  pc.m.mouse.HostButton(0, true);
  pc.m.mouse.HostButton(0, false);
  pc.m.mouse.HostButton(0, true);
  EXPECT_EQ(MouseEventFlag, 1);
}

TEST(MouseDriver, ResetUsesTheMeasuredTextScreen) {
  struct Case {
    uint8_t displayCode;
    uint8_t bytesPerChar;
    uint8_t rows;
  } cases[] = {{8, 16, 25}, {8, 8, 50}, {8, 14, 28}, {2, 8, 25}, {0, 16, 25}};
  // With display code 8 the rows are 400 divided by the character height, so 14 gives 28 with the
  // remainder dropped. Code 2 with height 8 must give 25, not 50.
  for (const Case& c : cases) {
    Pc pc;
    ResetProgramVariables();
    pc.m.bios.adapter.displayCode = c.displayCode;
    pc.m.bios.adapter.bytesPerChar = c.bytesPerChar;
    MeasureTextScreen();
    EXPECT_EQ(ScreenColumns, 80);
    EXPECT_EQ(ScreenRows, c.rows);
    MouseReset();
    EXPECT_EQ(pc.m.mouse.MaxX(), 639);
    // Each text row counts as 8 mouse pixels whatever the real character height: 50 rows give a
    // largest y of 399 and a start at 200.
    EXPECT_EQ(pc.m.mouse.MaxY(), 8 * c.rows - 1);
    EXPECT_EQ(MouseY(), 4 * c.rows);
    EXPECT_EQ(MouseX(), 320);
  }
}

TEST(MouseDriver, VideoModeByteReadsSixDuringAGraphicsReset) {
  Pc pc;
  ResetProgramVariables();
  MeasureTextScreen();
  pc.m.bios.DataByte(0x49) = 7;
  MouseReset();
  EXPECT_EQ(pc.m.mouse.ModeByteAtLastReset(), 7);
  // From here a reset sees 6 in place of 7, and the byte must read 7 again afterwards. Another
  // value, such as 0x12, is seen unchanged.
  MouseEnterGraphics();
  MouseReset();
  EXPECT_EQ(pc.m.mouse.ModeByteAtLastReset(), 6);
  EXPECT_EQ(pc.m.bios.DataByte(0x49), 7);
  pc.m.bios.DataByte(0x49) = 0x12;
  MouseReset();
  EXPECT_EQ(pc.m.mouse.ModeByteAtLastReset(), 0x12);
}

TEST(Keyboard, ExtendedKeysAndBreak) {
  Pc pc;
  pc.m.keyboard.TypeExtended(72);
  EXPECT_TRUE(pc.m.keyboard.KeyPressed());
  EXPECT_EQ(pc.m.keyboard.ReadKey(), 0);
  EXPECT_TRUE(pc.m.keyboard.KeyPressed());
  EXPECT_EQ(pc.m.keyboard.ReadKey(), 72);
  EXPECT_FALSE(pc.m.keyboard.KeyPressed());
  // The waiting 'a' must not be returned first: the break takes precedence over keys already
  // typed.
  pc.m.keyboard.Type('a');
  pc.m.keyboard.Break();
  try {
    pc.m.keyboard.ReadKey();
    ADD_FAILURE() << "ReadKey went on after Ctrl-Break";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.code, 255);
  }
}

TEST(DosFiles, NamesResolveAsDosSeesThem) {
  fs::path root = TempDir();
  fs::create_directories(root / "Billeder");
  std::ofstream(root / "Billeder" / "HUS.tgn") << "x";
  std::ofstream(root / "sø.tgn") << "x";
  DosFiles dos;
  dos.MapDrive('C', root);
  dos.MapDrive('a', root / "Billeder");
  fs::path p;
  EXPECT_EQ(dos.Resolve("billeder\\hus.TGN", p, true), 0);
  EXPECT_EQ(p, root / "Billeder" / "HUS.tgn");
  EXPECT_EQ(dos.Resolve("C:/BILLEDER/hus.tgn", p, true), 0);
  EXPECT_EQ(dos.Resolve("a:hus.tgn", p, true), 0);
  EXPECT_EQ(dos.Resolve(std::string("s\x9D.TGN"), p, true), 0);  // Ø matches ø
  EXPECT_EQ(p, root / "sø.tgn");
  // The explicit length 7 keeps the zero and the letters after it in the string; without it the
  // literal would end at "hus".
  EXPECT_EQ(dos.Resolve(std::string("hus\0abc", 7) + ".tgn", p, false), 0);
  EXPECT_EQ(p, root / "hus");  // the character 0 ends the name
  EXPECT_EQ(dos.Resolve("nix.tgn", p, true), kFileNotFound);
  // Passing false lets the last part of a name be missing, as with "hus" above, but a missing
  // directory or an unmapped drive still fails.
  EXPECT_EQ(dos.Resolve("nix\\hus.tgn", p, false), kPathNotFound);
  EXPECT_EQ(dos.Resolve("q:hus.tgn", p, false), kPathNotFound);
  EXPECT_EQ(dos.Resolve("a\x08"
                        "b.tgn",
                        p, false),
            kFileNotFound);
  EXPECT_EQ(dos.Resolve(".tgn", p, false), 0);
  EXPECT_EQ(p, root / ".tgn");
  // . stays, .. goes up one directory, and never above the drive's root.
  EXPECT_EQ(dos.Resolve("billeder\\.\\hus.tgn", p, true), 0);
  EXPECT_EQ(p, root / "Billeder" / "HUS.tgn");
  fs::create_directories(root / "Billeder" / "Gamle");
  EXPECT_EQ(dos.Resolve("billeder\\gamle\\..\\hus.tgn", p, true), 0);
  EXPECT_EQ(p, root / "Billeder" / "HUS.tgn");
  EXPECT_EQ(dos.Resolve("billeder\\..\\billeder\\hus.tgn", p, true), 0);
  EXPECT_EQ(p, root / "Billeder" / "HUS.tgn");
  EXPECT_EQ(dos.Resolve("billeder\\..\\s\x9B.tgn", p, true), 0);
  EXPECT_EQ(p, root / "sø.tgn");
  // Drive a: has Billeder as its root, so both steps up stay there and the file is found inside
  // it.
  EXPECT_EQ(dos.Resolve("a:..\\..\\hus.tgn", p, true), 0);
  EXPECT_EQ(p, root / "Billeder" / "HUS.tgn");
  // A host name that is no strict UTF-8 ("A" written long) matches no typed name.
  std::ofstream(root / "L\xC1\x81NG.tgn") << "x";
  EXPECT_EQ(dos.Resolve("lang.tgn", p, true), kFileNotFound);
}

// A replacement is done only once its folder keeps it: where the folder's sync fails (the
// page's store of C: in the browser), the save fails as on a full disk and counts for nothing.
fs::path syncedFolder;
int SyncThatSeesTheFolder(const fs::path& dir) {
  syncedFolder = dir;
  return 0;
}
int SyncOfAFullStore(const fs::path& dir) {
  syncedFolder = dir;
  return ENOSPC;
}

TEST(DosFiles, AReplacementIsDoneOnlyWhenItsFolderKeepsIt) {
  fs::path root = TempDir();
  DosFiles dos;
  dos.MapDrive('C', root);
  // Runs the whole save and returns the first error code, or 0; the checks below expect Commits to
  // rise only when the last step succeeds.
  auto save = [&](const char* name) {
    int h = -1;
    if (int e = dos.CreateReplacement(name, h)) return e;
    size_t put = 0;
    if (int e = dos.Write(h, "abcd", 4, put)) return e;
    return dos.CommitReplacement(h);
  };
  SetFolderSync(SyncThatSeesTheFolder);
  EXPECT_EQ(save("hus.tgn"), 0);
  EXPECT_EQ(syncedFolder, root);
  EXPECT_EQ(dos.Commits(), 1);
  SetFolderSync(SyncOfAFullStore);
  EXPECT_EQ(save("hus.tgn"), kDiskWriteError) << "a full store is a full disk";
  EXPECT_EQ(dos.Commits(), 1) << "a save that failed counts as none";
  // The hook outlives this DosFiles object, so it is put back to null here for whatever runs next.
  SetFolderSync(nullptr);
  EXPECT_EQ(save("hus.tgn"), 0) << "the folder written to the disk again";
  EXPECT_EQ(dos.Commits(), 2);
}

}  // namespace
