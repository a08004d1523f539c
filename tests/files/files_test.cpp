#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "files/picture_format.h"
#include "harness.h"
#include "host/headless/headless_host.h"
#include "host/pictures/png_image.h"
#include "platform/graphics.h"

namespace {

TEST(PictureFile, SavedBytesSitAtTheirOffsets) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  RunResult r = RunScript(Save(Picture(), "hus", o), o);
  auto b = ReadBytes(dir / "hus.tgn");
  ASSERT_EQ(b.size(), 527092u);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 4);  // (8, 37)
  EXPECT_EQ(b[1250], 0);
  EXPECT_EQ(b[1252], 0);
  EXPECT_EQ(b[527090], 4);
  EXPECT_EQ(b[527091], 0);
  EXPECT_EQ(b[2 * (63 * 626 + 93)], 1);  // (100, 100) in the bar
  // The row is back on the load/save line and the left edge white again.
  EXPECT_EQ(r.At(0, 200), 15);
  EXPECT_EQ(r.At(1, 40), 15);
}

TEST(PictureFile, SaveThenLoadRestoresEveryCanvasPixel) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  RunResult saved = RunScript(Save(Picture(), "BIL", o), o);
  RunResult loaded = RunScript(PastTitle() + Load("bil"), o);
  EXPECT_TRUE(Grid(saved, 7, 37, 632, 457) == Grid(loaded, 7, 37, 632, 457));
  // Eight letters end the name by themselves, with no Enter.
  RunScript(QuickClick(Picture() + Item(at::main_line::kExtra), at::files::kFiler, 168, o) +
                Item(at::load_save::kGem) + "type abcdefgh\nwait 30\n",
            o);
  EXPECT_TRUE(fs::exists(dir / "abcdefgh.tgn"));
  // The empty name is the file ".tgn".
  RunScript(Save(Picture(), "", o), o);
  EXPECT_TRUE(fs::exists(dir / ".tgn"));
}

TEST(PictureFile, ShortOddAndOverlongFiles) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  WriteBytes(dir / "tom.tgn", {});
  std::vector<uint8_t> row(1252, 0);
  for (size_t i = 0; i < row.size(); i += 2) row[i] = 0x1E;  // low 4 bits: 14
  WriteBytes(dir / "en.tgn", row);
  std::vector<uint8_t> two(row);
  two.insert(two.end(), row.begin(), row.end());
  WriteBytes(dir / "to.tgn", two);
  std::vector<uint8_t> odd(two);
  odd.push_back(7);
  WriteBytes(dir / "ulige.tgn", odd);
  std::vector<uint8_t> big(600 * 1024 * 2, 0);
  for (size_t i = 0; i < big.size(); i += 2) big[i] = 2;
  WriteBytes(dir / "stor.tgn", big);

  EXPECT_EQ(CanvasCount(RunScript(Picture() + Load("tom"), o), 0), 626 * 421);
  RunResult one = RunScript(Picture() + Load("en"), o);
  EXPECT_EQ(CanvasCount(one, 14), 626);
  EXPECT_EQ(one.At(300, 38), 0);
  EXPECT_EQ(CanvasCount(RunScript(Picture() + Load("to"), o), 14), 2 * 626);
  // An odd length paints the whole words, then says error 100 and the program goes on.
  RunResult u = RunScript(Picture() + Load("ulige"), o);
  EXPECT_EQ(u.exitCode, 3);
  EXPECT_EQ(CanvasCount(u, 14), 2 * 626);
  RunResult after = RunScript(Picture() + Load("ulige") + "key 32\nwait 30\n", o);
  RunResult menu =
      RunScript(QuickClick(PastTitle() + Item(at::main_line::kExtra), at::files::kFiler, 168, o), o);
  EXPECT_TRUE(Row(after) == Row(menu));
  // Overlong: past the Canvas over the frames, and nothing below the screen.
  RunResult s = RunScript(Picture() + Load("stor"), o);
  EXPECT_EQ(s.At(300, 460), 2);
  EXPECT_EQ(s.At(300, 479), 2);
  EXPECT_EQ(s.At(0, 460), 1);  // the marks of rows below the Canvas stay
}

TEST(PictureFile, FailuresKeepThePictureAndTheProgram) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  RunResult picture = RunScript(Picture(), o);
  // A missing file, a missing directory: the Canvas stays as it was.
  for (const char* name : {"findesej", "nix\\hus"}) {
    RunResult r = RunScript(Picture() + Load(name) + "key 32\nwait 30\n", o);
    EXPECT_EQ(r.exitCode, 3) << name;
    EXPECT_TRUE(Grid(r, 7, 37, 632, 457) == Grid(picture, 7, 37, 632, 457)) << name;
  }
  // A read-only earlier file and a directory in the way are left alone.
  WriteBytes(dir / "fast.tgn", {1, 0});
  fs::permissions(dir / "fast.tgn", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir / "mappe.tgn");
  for (const char* name : {"fast", "mappe"}) {
    RunResult r = RunScript(Save(Picture(), name, o) + "key 32\nwait 30\n", o);
    EXPECT_EQ(r.exitCode, 3);
  }
  EXPECT_EQ(ReadBytes(dir / "fast.tgn"), (std::vector<uint8_t>{1, 0}));
  EXPECT_TRUE(fs::is_directory(dir / "mappe.tgn"));
  // Read-only files still load.
  RunResult ro = RunScript(PastTitle() + Load("fast"), o);
  EXPECT_EQ(ro.At(7, 37), 1);
  for (auto& e : fs::directory_iterator(dir)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// The menu row as the program writes a message: red bitmap text on black.
std::string MessageRow(const std::string& cp865) {
  HeadlessHost host(std::vector<ScriptLine>{}, "test");
  Graphics g(&host, nullptr);
  g.SetColor(4);
  g.OutTextXY(0, 471, cp865);
  RunResult r;
  r.screen.assign(g.Pixels(), g.Pixels() + 640 * 480);
  return Row(r);
}

// Each fault the disk, the names or the printer can give: the message the user sees, the
// Canvas and any earlier file intact, and the load/save (or files) line back after a key.
TEST(PictureFile, EveryFaultSaysWhatWentWrongAndLosesNothing) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  WriteBytes(dir / "fast.tgn", {1, 0});
  fs::permissions(dir / "fast.tgn", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir / "mappe.tgn");
  const RunResult picture = RunScript(Picture(), o);
  const std::string loadSave =
      Row(RunScript(QuickClick(PastTitle() + Item(at::main_line::kExtra), at::files::kFiler, 168, o), o));
  struct Case {
    bool save;
    const char* name;
    const char* message;  // code page 865
  } cases[] = {
      {false, "ingen", "Hent ingen.tgn: filen findes ikke (fejl 2). Tryk en tast."},
      {false, "nix\\hus", "Hent nix\\hus.tgn: mappen findes ikke (fejl 3). Tryk en tast."},
      {false, "con", "Hent con.tgn: adgang n\x91gtet (fejl 5). Tryk en tast."},
      {false, "a*b", "Hent a*b.tgn: filen findes ikke (fejl 2). Tryk en tast."},
      {true, "fast", "Gem fast.tgn: adgang n\x91gtet (fejl 5). Tryk en tast."},
      {true, "mappe", "Gem mappe.tgn: adgang n\x91gtet (fejl 5). Tryk en tast."},
      {true, "prn", "Gem prn.tgn: adgang n\x91gtet (fejl 5). Tryk en tast."},
      {true, "nix\\hus", "Gem nix\\hus.tgn: mappen findes ikke (fejl 3). Tryk en tast."},
  };
  for (const Case& c : cases) {
    std::string reach = c.save ? Save(Picture(), c.name, o) : Picture() + Load(c.name);
    RunResult shown = RunScript(reach, o);
    EXPECT_EQ(shown.exitCode, 3) << c.name;
    EXPECT_TRUE(Row(shown) == MessageRow(c.message)) << c.name << "\n" << Row(shown);
    EXPECT_TRUE(Grid(shown, 7, 37, 632, 457) == Grid(picture, 7, 37, 632, 457)) << c.name;
    RunResult after = RunScript(reach + "key 32\nwait 30\n", o);
    EXPECT_TRUE(Row(after) == loadSave) << c.name;
  }
  EXPECT_EQ(ReadBytes(dir / "fast.tgn"), (std::vector<uint8_t>{1, 0}));
  EXPECT_TRUE(fs::is_directory(dir / "mappe.tgn"));
  EXPECT_FALSE(fs::exists(dir / "prn.tgn"));

  // The printer: a path whose directory is missing, and a directory where the file should be.
  for (const fs::path& printer : {dir / "nix" / "lpt1.txt", dir / "mappe.tgn"}) {
    RunOptions bad = o;
    bad.printer = printer;
    RunResult shown = RunScript(QuickPrint(PastTitle() + Item(at::main_line::kExtra)), bad);
    EXPECT_EQ(shown.exitCode, 3);
    EXPECT_TRUE(Row(shown) == MessageRow("Print: skrivefejl (fejl 160). Tryk en tast.")) << Row(shown);
  }
  // A full printer device: the same message as for paper out.
  RunOptions full = o;
  full.printer = "/dev/full";
  EXPECT_TRUE(Row(RunScript(QuickPrint(PastTitle() + Item(at::main_line::kExtra)), full)) ==
              MessageRow("Print: printeren mangler papir (fejl 159). Tryk en tast."));
}

// Names that are no picture: a FIFO nobody writes, devices that claim a size of 0, a /proc
// file. Each is refused with a message, at once, and the Canvas is kept.
TEST(PictureFile, OnlyARegularFileIsAPicture) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  ASSERT_EQ(mkfifo((dir / "ror.tgn").c_str(), 0644), 0);
  for (const char* device : {"/dev/zero", "/dev/urandom", "/dev/null", "/proc/self/status"}) {
    fs::create_symlink(device, dir / (std::string(fs::path(device).filename()) + ".tgn"));
  }
  const RunResult picture = RunScript(Picture(), o);
  for (const char* name : {"ror", "zero", "urandom", "null", "status"}) {
    RunResult shown = RunScript(Picture() + Load(name), o);
    EXPECT_EQ(shown.exitCode, 3) << name;
    EXPECT_TRUE(Row(shown) ==
                MessageRow("Hent " + std::string(name) + ".tgn: adgang n\x91gtet (fejl 5). Tryk en tast."))
        << name << "\n"
        << Row(shown) << "\n"
        << MessageRow("Hent " + std::string(name) + ".tgn: adgang n\x91gtet (fejl 5). Tryk en tast.");
    EXPECT_EQ(
        FirstDifference(shown.screen, picture.screen, 640, [](int, int y) { return y < 30 || y > 460; }), "")
        << name;
  }
}

// The message of a failed print stays while the press that started it is held, and after
// its release, until a key or a new press.
TEST(Printing, AFailureStaysUntilANewPressOrAKey) {
  RunOptions full;
  full.printer = "/dev/full";
  const std::string message = MessageRow("Print: printeren mangler papir (fejl 159). Tryk en tast.");
  std::string held = PastTitle() + Item(at::main_line::kExtra) + "move " + std::to_string(at::files::kPrint) +
                     " 473\nwait 5\npress left\nwait 400\n";
  EXPECT_TRUE(Row(RunScript(held, full)) == message) << "while held";
  EXPECT_TRUE(Row(RunScript(held + "release left\nwait 200\n", full)) == message) << "after the release";
  RunResult pressed =
      RunScript(held + "release left\nwait 20\nmove 300 200\nwait 5\n" + Click(300, 200) + "wait 20\n", full);
  EXPECT_FALSE(Row(pressed) == message) << "a new press ends it";
}

// A printer that is a FIFO nobody reads fails at once; one whose reader goes away in the
// middle of a page is a printer fault too (EPIPE), not the end of the program.
TEST(Printing, PipesThatGoNowhere) {
  fs::path dir = TempDir();
  ASSERT_EQ(mkfifo((dir / "lp").c_str(), 0644), 0);
  RunOptions o;
  o.workDir = dir;
  o.printer = dir / "lp";
  // A press held on "(Print)" meets the fault once: the message waits for the press to end.
  EXPECT_TRUE(Row(RunScript(PastTitle() + Item(at::main_line::kExtra) + Item(at::files::kPrint), o)) ==
              MessageRow("Print: skrivefejl (fejl 160). Tryk en tast."));

  std::string script = PastTitle() + Item(at::main_line::kExtra) + Item(at::files::kPrint) +
                       "key 32\nwait 30\n" + Item(at::kMenu) + Item(at::main_line::kSlut) +
                       Item(at::main_line::kSlut);
  WriteBytes(dir / "s.txt", std::vector<uint8_t>(script.begin(), script.end()));
  std::ofstream(dir / "run.sh") << "cd '" << dir.string() << "' && '" << MALERIK_BUILD_DIR
                                << "/malerik' --headless --script s.txt --printer /dev/stdout | head -c 100 "
                                   ">/dev/null\nexit ${PIPESTATUS[0]}\n";
  int rc = std::system(("bash " + (dir / "run.sh").string()).c_str());
  EXPECT_TRUE(WIFEXITED(rc)) << rc;
  EXPECT_EQ(WEXITSTATUS(rc), 0) << "ended by (Slut) after the fault, not by SIGPIPE (141)";
}

TEST(PictureFile, FullDiskLeavesTheEarlierFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small filesystem";
  fs::path dir = TempDir();
  if (std::system(("mount -t tmpfs -o size=600k tmpfs " + dir.string() + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "cannot mount tmpfs here";
  }
  std::vector<uint8_t> old(300 * 1024, 3);
  WriteBytes(dir / "hus.tgn", old);
  RunOptions o;
  o.workDir = dir;
  RunResult r = RunScript(Save(Picture(), "hus", o) + "key 32\nwait 30\n", o);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(ReadBytes(dir / "hus.tgn"), old);
  size_t files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(std::system(("umount " + dir.string()).c_str()), 0);
}

TEST(Printing, StreamsAndProgressMarks) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  std::string print = QuickPrint(PastTitle() + Item(at::main_line::kExtra));
  RunResult black = RunScript(print, o);
  std::string s;
  {
    auto b = ReadBytes(dir / "lpt1.txt");
    s.assign(b.begin(), b.end());
  }
  EXPECT_TRUE(s == std::string(263546, '0')) << s.size();
  EXPECT_EQ(black.At(0, 37), 1);  // copy mode: the edge is left blue
  EXPECT_EQ(black.At(1, 457), 1);
  // Printed again after a line: appended, and in XOR mode the marks cancel.
  std::string lineThenPrint =
      QuickPrint(PastTitle() + Item(at::main_line::kStreg) + Item(at::line::kLigeStreg) + Click(7, 37) +
                 Click(at::kMenu, kRowY, 200) + Item(at::main_line::kExtra));
  RunResult line = RunScript(lineThenPrint, o);
  auto b = ReadBytes(dir / "lpt1.txt");
  ASSERT_EQ(b.size(), 2u * 263546);
  EXPECT_EQ(b[263546], '4');
  EXPECT_EQ(line.At(0, 200), 15);
  // A printer that cannot be written: the message, and the program goes on.
  RunOptions bad = o;
  bad.printer = dir / "nix" / "lpt1.txt";
  RunResult failed = RunScript(print + "key 32\nwait 30\n", bad);
  RunResult files = RunScript(PastTitle() + Item(at::main_line::kExtra), o);
  EXPECT_TRUE(Row(failed) == Row(files));
}

// Colours of two digits print as two digits, without separators, first pixel to last.
TEST(Printing, TwoDigitColoursAtBothEnds) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  // "(Pixel)", "(Farve)", "(Forgrund)", colour 12, then dots drawn through the palette line.
  std::string dots = PastTitle() + Item(at::main_line::kPixel) + Item(at::pixel::kFarve) +
                     Item(at::color_target::kForgrund) + Item(at::Swatch(12)) + Click(7, 37) +
                     Click(632, 457) + Click(at::kMenu, kRowY, 200);
  RunScript(QuickPrint(dots + Item(at::main_line::kExtra), 263546 + 2), o);
  auto b = ReadBytes(dir / "lpt1.txt");
  std::string s(b.begin(), b.end());
  ASSERT_EQ(s.size(), 263546u + 2);
  EXPECT_EQ(s.substr(0, 4), "1200");
  EXPECT_EQ(s.substr(s.size() - 4), "0012");
  EXPECT_EQ(s.find_first_not_of('0', 2), s.size() - 2);
}

TEST(PictureFormat, EncodesAndDecodes) {
  std::vector<uint8_t> canvas(kPictureWords, 0);
  canvas[0] = 15;
  canvas[kPictureWords - 1] = 9;
  auto bytes = EncodePicture(canvas);
  EXPECT_EQ(bytes.size(), 527092u);
  EXPECT_EQ(FirstDifference(DecodePicture(bytes), canvas, kPictureWidth), "");
  std::vector<uint8_t> shortFile{0x13, 0x00, 5};
  auto d = DecodePicture(shortFile);
  EXPECT_EQ(d[0], 3);
  EXPECT_EQ(d[1], 0);
}

// Every word keeps only its low byte's low four bits, whatever its other bits and wherever it
// falls in a run of words (the decoder takes several words at once).
TEST(PictureFormat, DecodesAnyWordsOfAnyRun) {
  uint32_t state = 20261225u;
  for (size_t n = 0; n <= 13; ++n) {
    std::vector<uint8_t> bytes(2 * n);
    for (uint8_t& b : bytes) {
      state = state * 1103515245u + 12345u;
      b = uint8_t(state >> 16);
    }
    std::vector<uint8_t> colors(n + 1, 0xEE);
    DecodePictureWords(bytes.data(), n, colors.data());
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(colors[i], bytes[2 * i] & 15) << "word " << i << " of " << n;
    EXPECT_EQ(colors[n], 0xEE) << "written past " << n << " words";
  }
}

TEST(Converter, BothWaysAndRefusals) {
  fs::path dir = TempDir();
  std::string conv = std::string(MALERIK_BUILD_DIR) + "/malerik-convert ";
  std::vector<uint8_t> canvas(kPictureWords, 0);
  for (size_t i = 0; i < canvas.size(); ++i) canvas[i] = uint8_t(i % 16);
  WriteBytes(dir / "a.tgn", EncodePicture(canvas));
  auto run = [&](const std::string& args) { return std::system((conv + args + " 2>/dev/null").c_str()); };
  EXPECT_EQ(run((dir / "a.tgn").string() + " " + (dir / "a.png").string()), 0);
  EXPECT_EQ(run((dir / "a.png").string() + " " + (dir / "b.tgn").string()), 0);
  EXPECT_EQ(ReadBytes(dir / "b.tgn"), ReadBytes(dir / "a.tgn"));
  WriteBytes(dir / "odd.tgn", {1, 0, 2});
  WriteBytes(dir / "junk.png", {1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_NE(run((dir / "odd.tgn").string() + " " + (dir / "odd.png").string()), 0);
  EXPECT_NE(run((dir / "junk.png").string() + " " + (dir / "junk.tgn").string()), 0);
  EXPECT_FALSE(fs::exists(dir / "odd.png"));
  EXPECT_FALSE(fs::exists(dir / "junk.tgn"));
  // A 640 x 480 screen shot gives its Canvas.
  RunResult shotRun = RunScript(Picture() + "shot " + (dir / "shot.png").string() + "\nwait 5\n");
  EXPECT_EQ(run((dir / "shot.png").string() + " " + (dir / "shot.tgn").string()), 0);
  std::vector<uint8_t> area;
  for (int y = 37; y <= 457; ++y) {
    for (int x = 7; x <= 632; ++x) area.push_back(shotRun.At(x, y));
  }
  EXPECT_EQ(FirstDifference(DecodePicture(ReadBytes(dir / "shot.tgn")), area, kPictureWidth), "");
}

// The converter's inputs and outputs, and what it refuses.
TEST(Converter, AnySizeStreamsAndRefusals) {
  fs::path dir = TempDir();
  const std::string conv =
      "cd '" + dir.string() + "' && '" + std::string(MALERIK_BUILD_DIR) + "/malerik-convert' ";
  auto run = [&](const std::string& args) {
    int rc = std::system((conv + args + " 2>err.txt").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  auto err = [&] {
    auto b = ReadBytes(dir / "err.txt");
    return std::string(b.begin(), b.end());
  };
  auto png = [&](const char* name, int w, int h, uint8_t colour) {
    std::vector<uint8_t> px(size_t(w) * size_t(h), colour);
    std::string e;
    ASSERT_TRUE(WritePalettePng((dir / name).string(), px.data(), w, h, e)) << e;
  };
  png("small.png", 3, 2, 12);
  png("wide.png", 700, 500, 9);
  png("huge.png", 5000, 2, 1);
  // A header that claims two million pixels a row, more than any reader takes.
  {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    const std::vector<uint8_t> ihdr = {'I', 'H', 'D', 'R', 0, 0x1E, 0x84, 0x80, 0, 0, 0, 2, 8, 2, 0, 0, 0};
    b.insert(b.end(), ihdr.begin(), ihdr.end());
    const uLong crc = crc32(0, ihdr.data(), uInt(ihdr.size()));
    for (int k = 3; k >= 0; --k) b.push_back(uint8_t(crc >> (8 * k)));
    WriteBytes(dir / "giant.png", b);
  }
  // Any size is read as far as the Canvas goes.
  ASSERT_EQ(run("huge.png huge.tgn"), 0) << err();
  {
    auto huge = DecodePicture(ReadBytes(dir / "huge.tgn"));
    EXPECT_EQ(huge[kPictureWidth - 1], 1);
    EXPECT_EQ(huge[kPictureWidth + kPictureWidth - 1], 1);
    EXPECT_EQ(huge[2 * kPictureWidth], 0) << "black below the image";
  }
  ASSERT_EQ(run("small.png small.tgn"), 0) << err();
  auto small = DecodePicture(ReadBytes(dir / "small.tgn"));
  EXPECT_EQ(small[0], 12);
  EXPECT_EQ(small[2 + kPictureWidth], 12);
  EXPECT_EQ(small[3], 0) << "black right of a small picture";
  EXPECT_EQ(small[2 * kPictureWidth], 0) << "and below it";
  ASSERT_EQ(run("wide.png wide.tgn"), 0) << err();
  EXPECT_EQ(
      FirstDifference(DecodePicture(ReadBytes(dir / "wide.tgn")), std::vector<uint8_t>(kPictureWords, 9)),
      "");
  // Standard input and output, each way.
  ASSERT_EQ(run("- from-stdin.tgn <small.png"), 0) << err();
  EXPECT_EQ(ReadBytes(dir / "from-stdin.tgn"), ReadBytes(dir / "small.tgn"));
  ASSERT_EQ(run("small.tgn - >to-stdout.png"), 0) << err();
  ASSERT_EQ(run("to-stdout.png back.tgn"), 0) << err();
  EXPECT_EQ(ReadBytes(dir / "back.tgn"), ReadBytes(dir / "small.tgn"));
  EXPECT_EQ(run("--version >v.txt"), 0);
  EXPECT_EQ(ReadBytes(dir / "v.txt").size() > 16, true);

  struct Refusal {
    std::string args, says;
  };
  fs::create_directory(dir / "mappe.tgn");
  WriteBytes(dir / "fast.tgn", {1, 0});
  fs::permissions(dir / "fast.tgn", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteBytes(dir / "victim.txt", {'k', 'e', 'e', 'p'});
  fs::create_symlink(dir / "victim.txt", dir / "planted.tgn.part");
  fs::create_symlink("/dev/zero", dir / "zero.tgn");
  ASSERT_EQ(truncate((dir / "sparse.tgn").c_str(), 0), -1);
  { std::ofstream touch(dir / "sparse.tgn"); }
  ASSERT_EQ(truncate((dir / "sparse.tgn").c_str(), off_t(4) << 30), 0);
  const Refusal kRefusals[] = {
      {"mappe.tgn out.png", "mappe.tgn is a directory"},
      {"small.png mappe.tgn", "mappe.tgn is a directory"},
      {"small.png fast.tgn", "fast.tgn is read-only"},
      {"zero.tgn out.png", "zero.tgn is not a regular file"},
      {"sparse.tgn out.png", "sparse.tgn is too long"},
      {"giant.png out.tgn", "giant.png is too large (larger than a million pixels either way)"},
      {"small.tgn small.tgn", "the same file"},
      {"small.tgn out.txt", "the OUTPUT's name says the format"},
      {"--bogus small.tgn out.png", "unknown option '--bogus'"},
      {"small.tgn out.png extra.png", "unexpected argument 'extra.png'"},
      {"--help=yes", "--help takes no value"},
      {"-- -small.tgn out.png", "cannot open -small.tgn"},
  };
  for (const Refusal& r : kRefusals) {
    int status = run(r.args);
    EXPECT_NE(status, 0) << r.args;
    EXPECT_NE(err().find(r.says), std::string::npos) << r.args << ": " << err();
  }
  EXPECT_EQ(ReadBytes(dir / "fast.tgn"), (std::vector<uint8_t>{1, 0}));
  EXPECT_FALSE(fs::exists(dir / "out.png"));
  // A link to a device in the output's place is replaced by a file of the usual mode, never
  // the device's.
  for (const char* device : {"/dev/null", "/dev/full"}) {
    fs::remove(dir / "dev.png");
    fs::create_symlink(device, dir / "dev.png");
    ASSERT_EQ(run("small.tgn dev.png"), 0) << device << ": " << err();
    struct stat st {};
    ASSERT_EQ(lstat((dir / "dev.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << device;
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << device;
  }
  // A planted file of the old temporary's name is never written through.
  ASSERT_EQ(run("small.png planted.tgn"), 0) << err();
  EXPECT_EQ(ReadBytes(dir / "victim.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename() == "planted.tgn.part") continue;
    EXPECT_EQ(e.path().filename().string().find(".tgn."), std::string::npos)
        << "a temporary left: " << e.path();
  }
}

}  // namespace
