// The command line of the real binary: options, usage errors, script errors, drives and the
// printer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "files/picture_format.h"
#include "harness.h"
#include "host/pictures/png_image.h"
#include "platform/palette.h"

namespace {

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs malerik with the arguments (a shell word list) in dir, standard input from stdinText.
// The environment's KEY=VALUE pairs are added.
Ran Malerik(const std::string& args, const fs::path& dir, const std::string& stdinText = "",
            const std::vector<std::string>& env = {}) {
  std::ofstream(dir / "stdin.txt", std::ios::binary) << stdinText;
  std::string vars;
  for (const std::string& e : env) vars += "'" + e + "' ";
  std::string cmd = "cd '" + dir.string() + "' && env " + vars + "'" + MALERIK_BUILD_DIR + "/malerik' " +
                    args + " <stdin.txt >stdout.txt 2>stderr.txt";
  int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadText(dir / "stdout.txt"), ReadText(dir / "stderr.txt")};
}

TEST(CommandLine, HelpVersionAndUsageErrors) {
  fs::path dir = TempDir();
  Ran help = Malerik("--help", dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless --script FILE"), std::string::npos) << help.out;
  Ran version = Malerik("--version", dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("malerik 1.", 0), 0u) << version.out;

  struct Bad {
    const char* args;
    const char* says;
  };
  const Bad kBad[] = {
      {"--frobnicate", "unknown option '--frobnicate'"},
      {"--scale", "--scale needs a value"},
      {"--scale 0", "--scale takes a whole number"},
      {"--scale 2x", "--scale takes a whole number"},
      {"--drive Q", "--drive takes X=DIR"},
      {"--drive E=/no/such/dir", "--drive: no directory /no/such/dir"},
      {"--help=foo", "--help takes no value"},
      {"--version extra", "--help and --version take no other arguments"},
      {"-- --scale 2", "unexpected argument '2'"},
      {"a.tgn b.tgn", "unexpected argument 'b.tgn'"},
      {"--printer ''", "--printer needs a path"},
      {"--headless", "--headless needs --script FILE"},
      {"--script s.txt", "--script goes with --headless"},
      {"--headless --script - --record r.txt", "--record needs a window"},
  };
  for (const Bad& b : kBad) {
    Ran r = Malerik(b.args, dir);
    EXPECT_EQ(r.status, 2) << b.args;
    EXPECT_NE(r.err.find(b.says), std::string::npos) << b.args << ": " << r.err;
    EXPECT_NE(r.err.find("Try 'malerik --help'"), std::string::npos) << b.args;
  }
}

// The conventions of a command line: short options, --option=value, output errors, checks
// made before the session rather than after it, and no invisible run without a display.
TEST(CommandLine, Conventions) {
  fs::path dir = TempDir();
  EXPECT_EQ(Malerik("-h", dir).status, 0);
  Ran version = Malerik("-V", dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("Copyright"), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("licence"), std::string::npos) << version.out;
  EXPECT_EQ(Malerik("--help >/dev/full 2>full.txt; echo $? >rc.txt; exit 0 #", dir).status, 0);
  EXPECT_EQ(ReadText(dir / "rc.txt"), "1\n") << "--help into a full device fails";
  EXPECT_NE(ReadText(dir / "full.txt").find("cannot write to standard output"), std::string::npos)
      << ReadText(dir / "full.txt");
  // After --, a picture whose name starts with a dash.
  Ran dash = Malerik("--headless --script - -- --help", dir, "wait 5\n");
  EXPECT_EQ(dash.status, 3) << dash.err;
  EXPECT_NE(dash.err.find("cannot open --help"), std::string::npos) << dash.err;
  Ran equals = Malerik("--headless --script=- --printer=p.txt", dir,
                       QuickPrint(PastTitle() + Item(at::main_line::kExtra)));
  EXPECT_EQ(equals.status, 3) << equals.err;
  std::error_code ec;
  EXPECT_EQ(fs::file_size(dir / "p.txt", ec), 263546u) << "--printer=p.txt";
  Ran windowOnly = Malerik("--headless --script - --scale=2", dir);
  EXPECT_EQ(windowOnly.status, 2);
  EXPECT_NE(windowOnly.err.find("--scale needs a window"), std::string::npos) << windowOnly.err;
  Ran record = Malerik("--record /no/such/dir/rec.txt", dir);
  EXPECT_EQ(record.status, 2) << "before any session";
  EXPECT_NE(record.err.find("--record: cannot write /no/such/dir/rec.txt"), std::string::npos) << record.err;
  std::string cmd = "cd '" + dir.string() +
                    "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME='" + dir.string() +
                    "' XDG_STATE_HOME='" + dir.string() + "/state' timeout 20 '" + MALERIK_BUILD_DIR +
                    "/malerik' >out.txt 2>&1";
  int rc = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1) << "without X or Wayland";
  EXPECT_NE(ReadText(dir / "out.txt").find("Grafikfejl: "), std::string::npos) << ReadText(dir / "out.txt");
  EXPECT_NE(ReadText(dir / "out.txt").find("Programmet afbrudt..."), std::string::npos);
  EXPECT_NE(ReadText(dir / "out.txt").find("neither DISPLAY nor WAYLAND_DISPLAY is set"), std::string::npos);
  // A display that cannot be reached is named on standard error.
  pid_t p = Launch({}, dir, {"DISPLAY=:59999", "WAYLAND_DISPLAY="});
  EXPECT_EQ(WaitExit(p, std::chrono::seconds(20)), 1);
  EXPECT_NE(ReadText(dir / "stderr.txt").find("cannot open the X display :59999"), std::string::npos)
      << ReadText(dir / "stderr.txt");
}

TEST(CommandLine, ScriptErrorsNameTheFileAndTheLine) {
  fs::path dir = TempDir();
  std::ofstream(dir / "bad.txt") << "# a comment\nmove 1\n";
  Ran r = Malerik("--headless --script bad.txt", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("bad.txt:2: ", 0), 0u) << r.err;
  Ran fromStdin = Malerik("--headless --script -", dir, "wait 1\npress sideways\n");
  EXPECT_EQ(fromStdin.status, 2);
  EXPECT_EQ(fromStdin.err.rfind("-:2: ", 0), 0u) << fromStdin.err;
  Ran missing = Malerik("--headless --script nothing.txt", dir);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("nothing.txt"), std::string::npos) << missing.err;
  // A script that ends while the program runs: status 3.
  EXPECT_EQ(Malerik("--headless --script -", dir, "wait 5\n").status, 3);
}

TEST(CommandLine, DrivesAndThePrinterGoWhereTheyAreMapped) {
  fs::path dir = TempDir(), floppy = TempDir();
  std::string save = Save(PastTitle(), "e:bild") + "wait 100\n";
  Ran saved = Malerik("--headless --script - --drive e=" + floppy.string(), dir, save);
  EXPECT_EQ(saved.status, 3) << saved.err;
  std::error_code ec;
  EXPECT_EQ(fs::file_size(floppy / "bild.tgn", ec), 527092u) << "the picture on E:";
  EXPECT_FALSE(fs::exists(dir / "bild.tgn"));
  fs::create_directories(dir / "out");
  Ran printed = Malerik("--headless --script - --printer out/prn.txt", dir,
                        QuickPrint(PastTitle() + Item(at::main_line::kExtra)));
  EXPECT_EQ(printed.status, 3) << printed.err;
  EXPECT_EQ(fs::file_size(dir / "out" / "prn.txt", ec), 263546u) << "the printer";
  EXPECT_FALSE(fs::exists(dir / "lpt1.txt"));
}

// SIGTERM ends a run as closing the window does (status 0). A temporary file of a save
// that was killed is removed at the next save of that name; one of a running save is not.
TEST(CommandLine, TerminationAndTheTemporariesOfKilledSaves) {
  fs::path dir = TempDir();
  std::ofstream(dir / "t.sh") << "cd '" << dir.string() << "'\nprintf 'wait 1000000000\\n' | '"
                              << MALERIK_BUILD_DIR
                              << "/malerik' --headless --script - & sleep 0.5\nkill -TERM $!\nwait $!\n";
  int rc = std::system(("timeout 20 bash '" + (dir / "t.sh").string() + "'").c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 0);

  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const fs::path stale = dir / (".hus.tgn.tmp-" + std::to_string(gone) + "-1");
  const fs::path live = dir / (".hus.tgn.tmp-" + std::to_string(getpid()) + "-2");
  std::ofstream(stale) << "half a picture";
  std::ofstream(live) << "a save under way";
  RunOptions o;
  o.workDir = dir;
  RunScript(Save(PastTitle(), "hus", o) + "wait 20\n", o);
  std::error_code ec;
  EXPECT_EQ(fs::file_size(dir / "hus.tgn", ec), 527092u);
  EXPECT_FALSE(fs::exists(stale)) << "the killed save's temporary";
  EXPECT_TRUE(fs::exists(live)) << "a running save's temporary";
}

// malerik PICTURE: after the title the Canvas shows it as a load through "(Hent)" does; one
// that cannot be read is one line on standard error, an empty Canvas, and status 0.
TEST(CommandLine, APictureNamedOnTheCommandLine) {
  fs::path dir = TempDir();
  RunOptions o;
  o.workDir = dir;
  RunScript(Save(Picture(), "hus", o) + "wait 20\n", o);
  const RunResult loaded = RunScript(PastTitle() + Load("hus") + "wait 30\n", o);
  RunScript(Picture() + "shot " + (dir / "shot.png").string() + "\nwait 5\n");
  std::vector<uint8_t> small(6, 12);
  std::string error;
  ASSERT_TRUE(WritePalettePng((dir / "small.png").string(), small.data(), 3, 2, error)) << error;
  WriteBytes(dir / "odd.tgn", {1, 0, 2});

  auto canvasOf = [&](const std::string& file, Ran* ran = nullptr) {
    Ran r = Malerik("--headless --script - " + file, dir,
                    PastTitle() + "wait 50\ndump d.bin\n" + Item(at::main_line::kSlut));
    if (ran) *ran = r;
    EXPECT_EQ(r.status, 0) << file << ": " << r.err;
    auto d = ReadBytes(dir / "d.bin");
    std::vector<uint8_t> c;
    for (int y = 37; y <= 457 && d.size() == 640u * 480u; ++y) {
      for (int x = 7; x <= 632; ++x) c.push_back(d[size_t(y) * 640 + size_t(x)]);
    }
    return c;
  };
  std::vector<uint8_t> expected;
  for (int y = 37; y <= 457; ++y) {
    for (int x = 7; x <= 632; ++x) expected.push_back(loaded.At(x, y));
  }
  EXPECT_EQ(FirstDifference(canvasOf("hus.tgn"), expected, 626), "") << "a .tgn";
  EXPECT_EQ(FirstDifference(canvasOf("shot.png"), expected, 626), "") << "a screen shot";
  std::vector<uint8_t> smallCanvas(626 * 421, 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) smallCanvas[size_t(y) * 626 + size_t(x)] = 12;
  }
  EXPECT_EQ(FirstDifference(canvasOf("small.png"), smallCanvas, 626), "") << "a small PNG";
  for (const char* bad : {"odd.tgn", "nowhere.tgn"}) {
    Ran r;
    EXPECT_EQ(FirstDifference(canvasOf(bad, &r), std::vector<uint8_t>(626 * 421, 0), 626), "") << bad;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  }
}

// Where pictures go: C: is the folder of a .tgn named on the command line, so that "(Gem)"
// under its name replaces it; from the desktop's menu C: is the pictures folder and the
// printer's file lives with the session's other files; never the folder it was started in.
TEST(CommandLine, PicturesGoWherePeopleExpect) {
  fs::path dir = TempDir();
  const fs::path start = dir / "start", pictures = dir / "Billeder";
  const fs::path& home = dir;
  fs::create_directories(start);
  fs::create_directories(pictures);
  WriteBytes(pictures / "hus.tgn", std::vector<uint8_t>(kPictureBytes, 0));
  const std::string saved = Save(PastTitle() + "wait 30\n" + Click(300, 300), "hus") + "wait 20\n";
  std::ofstream(start / "save.txt") << saved;
  std::ofstream(start / "print.txt") << QuickPrint(PastTitle() + "wait 30\n" + Item(at::main_line::kExtra));
  fs::create_directories(home / ".config");
  std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Billeder\"\n";
  const std::vector<std::string> env = {"HOME=" + home.string(),
                                        "XDG_STATE_HOME=" + (home / "state").string(),
                                        "XDG_CONFIG_HOME=" + (home / ".config").string()};
  Ran opened = Malerik("--headless --script save.txt " + (pictures / "hus.tgn").string(), start, "", env);
  EXPECT_EQ(opened.status, 3) << opened.err;
  auto hus = DecodePicture(ReadBytes(pictures / "hus.tgn"));
  EXPECT_EQ(hus[size_t(300 - 37) * kPictureWidth + (300 - 7)], 4) << "the very file, saved over";
  EXPECT_FALSE(fs::exists(start / "hus.tgn"));

  // From the desktop's menu, started from a folder of no use: C: is the pictures folder.
  fs::remove(pictures / "hus.tgn");
  Ran desktop = Malerik("--headless --script save.txt --desktop", start, "", env);
  EXPECT_EQ(desktop.status, 3) << desktop.err;
  Ran printed = Malerik("--headless --script print.txt --desktop", start, "", env);
  EXPECT_EQ(printed.status, 3) << printed.err;
  EXPECT_TRUE(fs::exists(pictures / "hus.tgn"));
  EXPECT_TRUE(fs::exists(home / "state" / "malerik" / "lpt1.txt")) << "the printer's file with the journals";
  for (const auto& e : fs::directory_iterator(start)) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "save.txt" || n == "print.txt" || n == "stdin.txt" || n == "stdout.txt" ||
                n == "stderr.txt")
        << n;
  }

  // A name "(Gem)" cannot give keeps the folder it was started in, and says so.
  WriteBytes(dir / "et langt navn.tgn", std::vector<uint8_t>(kPictureBytes, 0));
  Ran longName =
      Malerik("--headless --script save.txt '" + (dir / "et langt navn.tgn").string() + "'", start, "", env);
  EXPECT_NE(longName.err.find("has no name (Gem) can give it"), std::string::npos) << longName.err;
  EXPECT_TRUE(fs::exists(start / "hus.tgn"));
}

// What is neither a PNG nor a picture is refused, with what it is: the Canvas stays empty.
TEST(CommandLine, WhatIsNoPictureIsRefused) {
  fs::path dir = TempDir();
  std::ofstream(dir / "README.md") << "# Malerik\nA paint program.\n";
  std::vector<uint8_t> noise(1000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 37);
  WriteBytes(dir / "fake.tgn", noise);
  Ran readme = Malerik("--headless --script - README.md", dir,
                       PastTitle() + "wait 50\ndump d.bin\n" + Item(at::main_line::kSlut));
  EXPECT_EQ(readme.status, 0);
  EXPECT_NE(readme.err.find("README.md is neither a PNG nor a Malerik picture"), std::string::npos)
      << readme.err;
  RunResult shown;
  shown.screen = ReadBytes(dir / "d.bin");
  ASSERT_EQ(shown.screen.size(), 640u * 480u);
  EXPECT_EQ(CanvasCount(shown, 0), 626 * 421);
  const int rc = std::system(
      ("cd '" + dir.string() + "' && '" + MALERIK_BUILD_DIR + "/malerik-convert' fake.tgn x.png 2>err.txt")
          .c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
  EXPECT_NE(ReadText(dir / "err.txt").find("fake.tgn is no Malerik picture"), std::string::npos)
      << ReadText(dir / "err.txt");
  EXPECT_FALSE(fs::exists(dir / "x.png"));
}

// Every print also makes a page: a PNG of the printed Canvas, numbered on; a command it is
// handed to that fails is a printer fault on the menu row.
TEST(CommandLine, PrintedPages) {
  fs::path dir = TempDir();
  const std::string print = QuickPrint(Picture() + Item(at::main_line::kExtra));
  const RunResult printed = RunScript(print + "wait 20\n");
  Ran r = Malerik("--headless --script - --print-pages sider --print-command true", dir, print + "wait 20\n");
  Malerik("--headless --script - --print-pages sider", dir, print + "wait 20\n");  // a second session
  EXPECT_EQ(r.status, 3) << r.err;
  RgbImage page;
  std::string error;
  ASSERT_TRUE(ReadPngRgb((dir / "sider" / "udskrift-001.png").string(), page, error)) << error;
  ASSERT_EQ(page.width, 626);
  std::vector<uint8_t> seen, canvas;
  for (int y = 37; y <= 457; ++y) {
    for (int x = 7; x <= 632; ++x) canvas.push_back(printed.At(x, y));
  }
  for (size_t i = 0; i < canvas.size(); ++i) {
    uint8_t c = 255;
    for (uint8_t k = 0; k < 16; ++k) {
      if (page.rgb[3 * i] == kPalette[k].r && page.rgb[3 * i + 1] == kPalette[k].g &&
          page.rgb[3 * i + 2] == kPalette[k].b) {
        c = k;
      }
    }
    seen.push_back(c);
  }
  EXPECT_EQ(FirstDifference(seen, canvas, 626), "") << "the page";
  EXPECT_TRUE(fs::exists(dir / "sider" / "udskrift-002.png")) << "the next print numbered on";
  std::error_code ec;
  EXPECT_EQ(fs::file_size(dir / "lpt1.txt", ec), 2u * 263546u) << "the raw stream as before";

  // The command's words as a shell splits them, without a shell to run them.
  fs::create_directories(dir / "kopier med mellemrum");
  Ran quoted =
      Malerik("--headless --script - --print-pages sider --print-command \"cp -t 'kopier med mellemrum'\"",
              dir, print + "wait 20\n");
  EXPECT_EQ(quoted.status, 3) << quoted.err;
  EXPECT_FALSE(fs::is_empty(dir / "kopier med mellemrum")) << quoted.err;
  for (const char* bad : {"'lp | rm x'", "'lp $(rm x)'", "\"lp 'half\""}) {
    Ran refused = Malerik(std::string("--headless --script - --print-command ") + bad, dir, "");
    EXPECT_EQ(refused.status, 2) << bad;
    EXPECT_NE(refused.err.find("--print-command"), std::string::npos) << refused.err;
  }

  Ran failed = Malerik("--headless --script - --print-pages sider --print-command false", dir,
                       print + "wait 20\ndump d.bin\n");
  auto d = ReadBytes(dir / "d.bin");
  ASSERT_EQ(d.size(), 640u * 480u);
  RunResult shown;
  shown.screen = d;
  RunOptions broken;
  broken.printer = dir / "nix" / "lpt1.txt";  // a printer fault: "skrivefejl (fejl 160)"
  EXPECT_EQ(Row(shown), Row(RunScript(print + "wait 20\n", broken))) << "a failed command is a printer fault";
  EXPECT_NE(Row(shown), Row(RunScript(print + "wait 20\n"))) << "a failed command shows on the row";
}

}  // namespace

namespace {

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// New files take the usual mode under the user's mask: never executable, never more open
// than the mask allows. The journal, which holds all that was drawn and typed, is private.
TEST(CommandLine, TheModesOfNewFiles) {
  fs::path dir = TempDir();
  const std::string print = QuickPrint(Picture() + Item(at::main_line::kExtra));
  RunOptions scratch;  // where the quick clicks are tried out
  scratch.workDir = TempDir();
  std::ofstream(dir / "s.txt") << Save(print + "wait 20\n", "hus", scratch) << "wait 20\n";
  const std::string in = "cd '" + dir.string() + "' && umask 027 && '" + MALERIK_BUILD_DIR;
  ASSERT_EQ(std::system((in + "/malerik' --headless --script s.txt --print-pages sider 2>/dev/null; "
                              "[ $? -eq 3 ]")
                            .c_str()),
            0);
  ASSERT_EQ(std::system((in + "/malerik-convert' hus.tgn hus.png").c_str()), 0);
  EXPECT_EQ(ModeOf(dir / "hus.tgn"), 0640u) << "a saved picture";
  EXPECT_EQ(ModeOf(dir / "hus.png"), 0640u) << "a converted one";
  EXPECT_EQ(ModeOf(dir / "sider" / "udskrift-001.png"), 0640u) << "a printed page";
  EXPECT_EQ(ModeOf(dir / "lpt1.txt"), 0640u) << "the printer's file";
}

// Pages handed to a command without --print-pages go to a directory of the user's own, not
// to a fixed name in a shared folder where another user may have planted a link.
TEST(CommandLine, PrintedPagesNeverGoThroughAnotherUsersFolder) {
  fs::path dir = TempDir();
  fs::create_directories(dir / "tmp" / "malerik-udskrifter");
  fs::permissions(dir / "tmp" / "malerik-udskrifter", fs::perms(0733));
  fs::create_symlink(dir / "victim.png", dir / "tmp" / "malerik-udskrifter" / "udskrift-001.png");
  const std::string print = QuickPrint(Picture() + Item(at::main_line::kExtra));
  std::ofstream(dir / "p.txt") << print << "wait 20\n";
  pid_t p = Launch({"--headless", "--script", "p.txt", "--print-command", "true"}, dir,
                   {"TMPDIR=" + (dir / "tmp").string()});
  EXPECT_EQ(WaitExit(p, std::chrono::seconds(20)), 3) << ReadText(dir / "stderr.txt");
  EXPECT_FALSE(fs::exists(dir / "victim.png")) << "written through the planted link";
  EXPECT_TRUE(fs::exists(dir / "state" / "malerik" / "udskrifter" / "udskrift-001.png"));
  EXPECT_EQ(ModeOf(dir / "state" / "malerik" / "udskrifter"), 0700u);
  // A planted link in a folder given with --print-pages is passed by as well.
  fs::create_directories(dir / "shared");
  fs::create_symlink(dir / "victim2.png", dir / "shared" / "udskrift-001.png");
  p = Launch({"--headless", "--script", "p.txt", "--print-pages", "shared"}, dir);
  EXPECT_EQ(WaitExit(p, std::chrono::seconds(20)), 3) << ReadText(dir / "stderr.txt");
  EXPECT_FALSE(fs::exists(dir / "victim2.png"));
  EXPECT_TRUE(fs::exists(dir / "shared" / "udskrift-002.png"));
}

}  // namespace
