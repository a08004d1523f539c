// The real program in a real X window: Xvfb for the server, xdotool for the user's hands,
// xwd for the screenshot. Recorded input from the same session is replayed headless and has
// to reach the very screen the window showed.
#include "host/sdl/window_support.h"

namespace {

TEST_F(Window, ClickDrawShotAndReplay) {
  Start({"--scale", "1", "--record", "rec.txt"});
  std::string geometry =
      x->Read("timeout 20 xdotool search --sync --name '^Malerik$' getwindowgeometry --shell");
  int wx = ValueOf(geometry, "X"), wy = ValueOf(geometry, "Y");
  ASSERT_GE(wx, 0) << geometry;
  ASSERT_EQ(ValueOf(geometry, "WIDTH"), 640);
  auto at = [&](int sx, int sy) { return std::to_string(wx + sx) + " " + std::to_string(wy + sy); };
  std::this_thread::sleep_for(500ms);

  // OK on the title screen, then a drag with the pen, the default tool.
  ASSERT_EQ(x->Run("xdotool mousemove " + at(300, 340) + " mousedown 1 sleep 0.1 mouseup 1 sleep 1.5"), 0);
  ASSERT_EQ(x->Run("xdotool mousemove " + at(100, 100) + " mousedown 1 sleep 0.2 mousemove " + at(150, 120) +
                   " sleep 0.2 mousemove " + at(200, 140) + " sleep 0.2 mouseup 1 sleep 0.3 mousemove " +
                   at(500, 300) + " sleep 1"),
            0);
  ASSERT_EQ(x->Run("xwd -root -silent -out " + (dir / "shot.xwd").string()), 0);
  size_t recorded = LineCount(dir / "rec.txt");

  std::vector<uint8_t> shot = WindowPixels(dir / "shot.xwd", wx, wy);
  ASSERT_EQ(shot.size(), 640u * 480u);
  auto px = [&](int sx, int sy) { return shot[size_t(sy) * 640 + size_t(sx)]; };
  auto nearPointer = [](int sx, int sy) { return std::abs(sx - 500) <= 16 && std::abs(sy - 300) <= 16; };

  RunResult working = RunScript(PastTitle() + "move 500 300\nwait 50\n");
  std::string differ = FirstDifference(shot, working.screen, 640, [&](int sx, int sy) {
    return nearPointer(sx, sy) || (sx >= 95 && sx <= 205 && sy >= 95 && sy <= 145);  // the drawing
  });
  if (::testing::Test::HasFailure() || !differ.empty() || px(100, 100) != 4) {
    ADD_FAILURE() << "the window as seen: " << KeepPng(dir / "shot.png", shot)
                  << ", input: " << (dir / "rec.txt");
  }
  EXPECT_EQ(differ, "") << "the frame and menu line differ from the headless working screen";
  EXPECT_EQ(px(0, 200), working.At(0, 200));
  EXPECT_EQ(px(100, 100), 4);  // the pen's red where the drag began
  EXPECT_EQ(px(200, 140), 4);

  // The recording up to the screenshot replays headless to the same pixels.
  RunResult replay = RunScript(FirstLines(dir / "rec.txt", recorded) + "wait 1000\n");
  int replayDiffer = 0;
  std::string where;
  for (int sy = 0; sy < 480; ++sy) {
    for (int sx = 0; sx < 640; ++sx) {
      if (nearPointer(sx, sy) || px(sx, sy) == replay.At(sx, sy)) continue;
      if (++replayDiffer <= 8) {
        where += " (" + std::to_string(sx) + "," + std::to_string(sy) + "): " + std::to_string(px(sx, sy)) +
                 " vs " + std::to_string(replay.At(sx, sy));
      }
    }
  }
  if (replayDiffer != 0) {
    ADD_FAILURE() << replayDiffer << " pixels differ from the window:" << where
                  << "; the replay: " << KeepPng(dir / "replay.png", replay.screen);
  }

  // "(Slut)" ends the program with status 0.
  x->Run("xdotool mousemove " + at(20, 473) + " mousedown 1 sleep 0.1 mouseup 1");
  EXPECT_EQ(Exit(), 0);
}

// A resized window keeps the screen at a whole scale in the middle, black around it; asked
// to close as a window manager asks, the program ends with status 0.
TEST_F(Window, ResizeLetterboxesAndClosingEndsWithZero) {
  Start({"--scale", "1"});
  std::string id = x->Read("timeout 20 xdotool search --sync --name '^Malerik$' | head -1");
  ASSERT_FALSE(id.empty());
  unsigned long window = std::stoul(id);
  ASSERT_EQ(x->Run("xdotool windowsize " + std::to_string(window) + " 1000 600 sleep 1"), 0);
  std::string geometry = x->Read("xdotool getwindowgeometry --shell " + std::to_string(window));
  ASSERT_EQ(ValueOf(geometry, "WIDTH"), 1000) << geometry;
  int wx = ValueOf(geometry, "X"), wy = ValueOf(geometry, "Y");
  ASSERT_EQ(x->Run("xwd -root -silent -out " + (dir / "wide.xwd").string()), 0);

  // The title screen, unscaled, 180 pixels in from the sides and 60 from the top and bottom.
  std::vector<uint8_t> shot = WindowPixels(dir / "wide.xwd", wx + 180, wy + 60);
  ASSERT_EQ(shot.size(), 640u * 480u);
  RunResult title = RunScript("wait 5\n");
  int differ = 0;
  for (int sy = 0; sy < 480; ++sy) {
    for (int sx = 0; sx < 640; ++sx) {
      bool pointer = std::abs(sx - 295) <= 16 && std::abs(sy - 362) <= 16;
      if (!pointer) differ += shot[size_t(sy) * 640 + size_t(sx)] != title.At(sx, sy);
    }
  }
  if (differ != 0) {
    ADD_FAILURE() << differ
                  << " pixels differ from the title screen; the window: " << KeepPng(dir / "wide.png", shot);
  }
  std::vector<uint8_t> left = WindowPixels(dir / "wide.xwd", wx, wy);
  ASSERT_EQ(left.size(), 640u * 480u);
  for (int sy = 0; sy < 480; sy += 7) {
    for (int sx = 0; sx < 180; sx += 7) EXPECT_EQ(left[size_t(sy) * 640 + size_t(sx)], 0) << sx << "," << sy;
  }

  ASSERT_TRUE(AskWindowToClose(x->Display(), window));
  EXPECT_EQ(Exit(), 0);
}

// At every scale, in full screen, after Alt+Enter and in a resized window, a press on
// screen pixel (x, y) of the picture reaches the program as (x, y).
struct Placement {
  const char* name;
  std::vector<std::string> options;
  std::string after;  // what the user does to the window first: a key or a new size
};

// The case's name in test reports.
void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class WindowPlacement : public Window, public ::testing::WithParamInterface<Placement> {
 protected:
  void SetUp() override { Serve("2560x1600x24", true); }
};

TEST_P(WindowPlacement, ClicksLandWhereAimed) {
  const Placement& p = GetParam();
  Start(p.options);
  std::string id = WindowId();
  ASSERT_FALSE(id.empty());
  std::this_thread::sleep_for(500ms);
  if (p.after.rfind("key ", 0) == 0) x->Run("xdotool windowactivate --sync " + id + " " + p.after);
  if (p.after.rfind("windowsize ", 0) == 0) {
    x->Run("xdotool " + p.after.substr(0, 11) + id + p.after.substr(10));
  }
  std::this_thread::sleep_for(1s);
  Measure(id);

  auto hand = [&](int sx, int sy) {
    return "mousemove " + At(sx, sy) + " mousedown 1 sleep 0.08 mouseup 1 sleep 0.5 ";
  };
  ASSERT_EQ(x->Run("xdotool " + hand(300, 340) + "sleep 1"), 0);
  ASSERT_EQ(x->Run("xdotool " + hand(100, 100) + hand(600, 440) + hand(9, 39) + "mousemove " + At(500, 300) +
                   " sleep 0.5"),
            0);
  std::vector<uint8_t> seen = Seen("placed");
  ASSERT_EQ(seen.size(), 640u * 480u) << "scale " << scale << " at " << left << ", " << top;
  RunResult expected =
      RunScript(PastTitle() + Click(100, 100) + Click(600, 440) + Click(9, 39) + "move 500 300\nwait 50\n");
  std::string where = FirstDifference(seen, expected.screen, 640, [](int sx, int sy) {
    return std::abs(sx - 500) <= 16 && std::abs(sy - 300) <= 16;  // the pointer
  });
  EXPECT_EQ(where, "") << p.name << " at scale " << scale
                       << "; the window: " << KeepPng(dir / "placed.png", seen);

  // The menu row is reached too: "(Slut)" ends the program.
  x->Run("xdotool " + hand(20, 473));
  EXPECT_EQ(Exit(), 0) << p.name;
}

// A freehand stroke drawn at a person's pace (4 to 8 pixels every 10 to 16 ms) along a
// diagonal covers it pixel by pixel: the program never pairs a new y with an old x.
TEST_P(WindowPlacement, FreehandFollowsTheHand) {
  const Placement& p = GetParam();
  Start(p.options);
  std::string id = WindowId();
  ASSERT_FALSE(id.empty());
  std::this_thread::sleep_for(500ms);
  if (p.after.rfind("key ", 0) == 0) x->Run("xdotool windowactivate --sync " + id + " " + p.after);
  if (p.after.rfind("windowsize ", 0) == 0) {
    x->Run("xdotool " + p.after.substr(0, 11) + id + p.after.substr(10));
  }
  std::this_thread::sleep_for(1s);
  Measure(id);
  auto hand = [&](int sx, int sy) {
    return "mousemove " + At(sx, sy) + " mousedown 1 sleep 0.08 mouseup 1 sleep 0.6 ";
  };
  // The title's OK, then "(Streg)", "(Frihånd)" and "(Menu)".
  ASSERT_EQ(
      x->Run("xdotool " + hand(300, 340) + "sleep 0.6 " + hand(160, 473) + hand(200, 473) + hand(20, 473)),
      0);
  const int x0 = 60, y0 = 60;
  std::string stroke = "mousemove " + At(x0, y0) + " mousedown 1 sleep 0.1 ";
  int t = 0;
  for (int i = 0; t < 360; ++i) {
    t = std::min(360, t + 4 + i % 5);
    stroke += "mousemove " + At(x0 + t, y0 + t) + " sleep 0.0" + std::to_string(10 + (i * 7) % 7) + " ";
  }
  stroke += "sleep 0.1 mouseup 1 sleep 0.3 mousemove " + At(560, 100) + " sleep 0.5";
  ASSERT_EQ(x->Run("xdotool " + stroke), 0);
  std::vector<uint8_t> seen = Seen("stroke");
  ASSERT_EQ(seen.size(), 640u * 480u);
  int missed = 0;
  std::string where;
  for (int k = 0; k <= 360; ++k) {
    if (seen[size_t(y0 + k) * 640 + size_t(x0 + k)] == 4) continue;
    if (++missed <= 5) where += " (" + std::to_string(x0 + k) + ", " + std::to_string(y0 + k) + ")";
  }
  EXPECT_EQ(missed, 0) << p.name << " at scale " << scale << ": " << missed
                       << " pixels of the path not drawn, first" << where
                       << "; the window: " << KeepPng(dir / "stroke.png", seen);
  x->Run("xdotool " + hand(20, 473));
  EXPECT_EQ(Exit(), 0) << p.name;
}

INSTANTIATE_TEST_SUITE_P(EveryWay, WindowPlacement,
                         ::testing::Values(Placement{"scale 1", {"--scale", "1"}, ""},
                                           Placement{"scale 2", {"--scale", "2"}, ""},
                                           Placement{"scale 3", {"--scale", "3"}, ""},
                                           Placement{"full screen", {"--fullscreen"}, ""},
                                           Placement{"Alt+Enter", {"--scale", "1"}, "key alt+Return"},
                                           Placement{"resized", {"--scale", "1"}, "windowsize  1500 1100"}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

// Clicks whose press and release come at the same instant, as tap-to-click and remote
// desktops send them, each count as a hand's click: on the title's OK, the Canvas, a main
// item, a submenu item, a choice value and "(Menu)"; also one made while the row is redrawn.
TEST_F(Window, InstantClicksCountEveryTime) {
  x.reset();
  Serve("1920x1080x24", true);
  Start({"--scale", "2", "--record", "rec.txt"});
  std::string id = WindowId();
  ASSERT_FALSE(id.empty());
  std::this_thread::sleep_for(1s);
  Measure(id);
  ASSERT_EQ(scale, 2);
  auto click = [&](int sx, int sy, const char* pause = "0.6") {
    return x->Run("xdotool mousemove " + At(sx, sy) + " click 1 sleep 0.05 mousemove " + At(320, 250) +
                  " sleep " + pause);
  };
  auto row = [&](const std::string& name) {
    std::vector<uint8_t> seen = Seen(name);
    if (seen.size() != 640u * 480u) return std::string("no screenshot");
    RunResult r;
    r.screen = seen;
    return Row(r);
  };
  const std::string mainRow = Row(RunScript(PastTitle() + "wait 50\n"));
  // A press held on in a script reaches the next line too; x = 402 and 86 are on no item of
  // the line that follows.
  const std::string textRow = Row(RunScript(PastTitle() + Item(at::main_line::kTekstLeftEnd)));
  const std::string fontRow =
      Row(RunScript(PastTitle() + Item(at::main_line::kTekstLeftEnd) + Item(at::text::kFont)));

  ASSERT_EQ(click(300, 340, "1.2"), 0);
  EXPECT_EQ(row("ok"), mainRow) << "the title's OK";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    click(100 + 60 * round, 100);
    std::vector<uint8_t> seen = Seen("dot");
    ASSERT_EQ(seen.size(), 640u * 480u);
    EXPECT_EQ(seen[100 * 640 + size_t(100 + 60 * round)], 4) << "a dot on the Canvas";
    click(418, 473);
    EXPECT_EQ(row("text"), textRow) << "the main item (Tekst)";
    click(86, 473);
    EXPECT_EQ(row("font"), fontRow) << "the submenu item (Font)";
    click(340, 473);
    EXPECT_EQ(row("gothic"), textRow) << "the choice (Gotisk)";
    click(20, 473);
    EXPECT_EQ(row("menu"), mainRow) << "(Menu) of the text menu";
    // The second click comes while the row is still being redrawn for the first.
    click(418, 473, "0.12");
    click(86, 473);
    EXPECT_EQ(row("during"), fontRow) << "a click while the row is redrawn";
    click(10, 473);
    EXPECT_EQ(row("back"), textRow) << "the choice (Normal)";
    click(20, 473);
    EXPECT_EQ(row("main"), mainRow);
  }
  x->Run("xdotool mousemove " + At(20, 473) + " click 1");
  EXPECT_EQ(Exit(), 0) << "(Slut)";
}

// Ctrl+Z and Ctrl+Y take a drag back and bring it again, and never reach a text entry; Print
// Screen keeps the screen as a PNG; a session killed in the middle comes back with --resume.
TEST_F(Window, UndoScreenshotAndResume) {
  Start({"--scale", "1"});
  std::string id = WindowId();
  ASSERT_FALSE(id.empty());
  std::this_thread::sleep_for(500ms);
  Measure(id);
  auto hand = [&](int sx, int sy) {
    return "mousemove " + At(sx, sy) + " mousedown 1 sleep 0.08 mouseup 1 sleep 0.6 ";
  };
  auto seen = [&](const std::string& name) {
    x->Run("xdotool mousemove " + At(500, 300) + " sleep 0.4");
    return Seen(name);
  };
  auto picture = [](int, int y) { return y < 24 || y > 469; };  // the status strip and the menu row
  auto nearPointer = [](int sx, int sy) { return std::abs(sx - 500) <= 16 && std::abs(sy - 300) <= 16; };
  ASSERT_EQ(x->Run("xdotool " + hand(300, 340) + "sleep 0.6"), 0);
  std::vector<uint8_t> empty = seen("empty");
  x->Run("xdotool mousemove " + At(100, 100) + " mousedown 1 sleep 0.1 mousemove " + At(200, 150) +
         " sleep 0.1 mousemove " + At(250, 200) + " sleep 0.1 mouseup 1 sleep 0.5");
  std::vector<uint8_t> drawn = seen("drawn");
  ASSERT_NE(FirstDifference(drawn, empty, 640, picture), "") << "the drag drew nothing";
  x->Run("xdotool key --window " + id + " ctrl+z sleep 0.5");
  EXPECT_EQ(FirstDifference(seen("undone"), empty, 640,
                            [&](int a, int b) { return picture(a, b) || nearPointer(a, b); }),
            "")
      << "Ctrl+Z";
  x->Run("xdotool key --window " + id + " ctrl+y sleep 0.5");
  EXPECT_EQ(FirstDifference(seen("redone"), drawn, 640, nearPointer), "") << "Ctrl+Y";

  // Print Screen: the screen without the pointer, in ~/Pictures. Links planted at the names
  // of the next seconds are passed by, never written through.
  fs::create_directories(dir / "Pictures");
  std::vector<std::string> planted;
  for (int s = 0; s < 4; ++s) {
    std::time_t t = std::time(nullptr) + s;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    planted.push_back(std::string("malerik-") + stamp + ".png");
    fs::create_symlink(dir / ("victim-" + std::to_string(s)), dir / "Pictures" / planted.back());
  }
  x->Run("xdotool key --window " + id + " Print sleep 0.5");
  fs::path shot;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir / "Pictures", ec)) {
    if (!e.is_symlink()) shot = e.path();
  }
  for (int s = 0; s < 4; ++s) {
    EXPECT_FALSE(fs::exists(dir / ("victim-" + std::to_string(s)))) << planted[size_t(s)];
  }
  ASSERT_FALSE(shot.empty()) << "no screenshot in " << (dir / "Pictures");
  EXPECT_EQ(shot.filename().string().rfind("malerik-", 0), 0u);
  RgbImage image;
  std::string error;
  ASSERT_TRUE(ReadPngRgb(shot.string(), image, error)) << error;
  ASSERT_EQ(image.width, 640);
  std::vector<uint8_t> png(640 * 480);
  for (size_t i = 0; i < png.size(); ++i) {
    for (uint8_t c = 0; c < 16; ++c) {
      if (image.rgb[3 * i] == kPalette[c].r && image.rgb[3 * i + 1] == kPalette[c].g &&
          image.rgb[3 * i + 2] == kPalette[c].b) {
        png[i] = c;
      }
    }
  }
  EXPECT_EQ(FirstDifference(png, drawn, 640, nearPointer), "") << "the screenshot";

  // A text entry gets "a" and "b", not the chord between them.
  x->Run("xdotool " + hand(402, 473) + hand(420, 473) + "type a");
  x->Run("xdotool key --window " + id + " ctrl+z sleep 0.3 type b");
  std::this_thread::sleep_for(500ms);
  RunResult r;
  r.screen = seen("typed");
  ASSERT_EQ(r.screen.size(), 640u * 480u);
  EXPECT_EQ(
      Row(r),
      Row(RunScript(QuickClick(PastTitle() + Item(at::main_line::kTekstLeftEnd), at::text::kTekst, 100) +
                    "type ab\nwait 20\n")))
      << "the prompt";

  // Killed outright, more than a second after the last input (what the journal may lose);
  // --resume shows the screen the journal replays to, and goes on.
  std::this_thread::sleep_for(1200ms);
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  program = -1;
  fs::path journal;
  for (const auto& e : fs::directory_iterator(dir / "state" / "malerik", ec)) journal = e.path();
  ASSERT_FALSE(journal.empty());
  std::ifstream in(journal);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  RunResult replay = RunScript(text + "wait 100\n");
  Start({"--scale", "1", "--resume"});
  // The title says which session came back, when it began.
  const std::string title =
      x->Read("timeout 20 xdotool search --sync --name 'genoptaget' getwindowname 2>/dev/null");
  EXPECT_NE(title.find("Malerik: sessionen fra "), std::string::npos) << title;
  id = WindowId();
  ASSERT_FALSE(id.empty());
  std::this_thread::sleep_for(1500ms);
  Measure(id);
  std::vector<uint8_t> resumed = Seen("resumed");
  EXPECT_EQ(FirstDifference(resumed, replay.screen, 640,
                            [&](int a, int b) { return picture(a, b) || nearPointer(a, b); }),
            "")
      << "the window: " << KeepPng(dir / "resumed.png", resumed);
  // It goes on: the text is placed, then "(Menu)" and "(Slut)".
  x->Run("xdotool " + hand(300, 300) + hand(20, 473) + hand(20, 473));
  EXPECT_EQ(Exit(), 0);
}

// A recording replays headless to the window's last screen and ends with its status, with
// nothing added to it: a session ended by "(Slut)", by Ctrl-Break and by the close box.
TEST_F(Window, ARecordingReplaysToTheSessionsEnd) {
  struct Way {
    const char* name;
    int status;
  };
  for (const Way way : {Way{"(Slut)", 0}, Way{"Ctrl-Break", 255}, Way{"the close box", 0}}) {
    SCOPED_TRACE(way.name);
    fs::remove(dir / "rec.txt");
    Start({"--scale", "1", "--record", "rec.txt"});
    std::string id = WindowId();
    ASSERT_FALSE(id.empty());
    std::this_thread::sleep_for(500ms);
    Measure(id);
    auto hand = [&](int sx, int sy) {
      return "mousemove " + At(sx, sy) + " mousedown 1 sleep 0.08 mouseup 1 sleep 0.6 ";
    };
    ASSERT_EQ(x->Run("xdotool " + hand(300, 340) + hand(200, 200)), 0);
    const int px = way.status == 255 ? at::text::kTekst : at::main_line::kSlut;
    if (way.status == 255) x->Run("xdotool " + hand(at::main_line::kTekst, kRowY));  // a prompt reads keys
    x->Run("xdotool mousemove " + At(px, kRowY) + " sleep 0.5");
    if (way.status == 255) x->Run("xdotool " + hand(px, kRowY) + "mousemove " + At(px, 300) + " sleep 0.5");
    const std::vector<uint8_t> last = Seen("last");
    ASSERT_EQ(last.size(), 640u * 480u);
    if (way.status == 255) {
      // (The break ends the program at its next read of a key: one typed.)
      x->Run("xdotool key --window " + id + " ctrl+Pause sleep 0.2 type a");
    } else if (std::string(way.name) == "(Slut)") {
      x->Run("xdotool " + hand(px, kRowY));
    } else {
      ASSERT_TRUE(AskWindowToClose(x->Display(), std::stoul(id)));
    }
    ASSERT_EQ(Exit(), way.status);
    std::vector<fs::path> kept;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "state" / "malerik", ec)) kept.push_back(e.path());
    std::sort(kept.begin(), kept.end());
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(ReadText(kept.back()).find("# the drawing was not saved"), std::string::npos) << kept.back();
    const RunResult replay = RunScriptFile(dir / "rec.txt");
    EXPECT_EQ(replay.exitCode, way.status);
    const int ay = way.status == 255 ? 300 : kRowY;
    EXPECT_EQ(
        FirstDifference(replay.screen, last, 640,
                        [&](int sx, int sy) { return std::abs(sx - px) <= 16 && std::abs(sy - ay) <= 16; }),
        "")
        << "the window: " << KeepPng(dir / "last.png", last);
  }
}

// In full screen, where no title shows, what the title says stands in the black band above
// the picture for a few seconds, and goes again; the picture itself never holds it.
TEST_F(Window, ANoticeShowsInFullScreen) {
  x.reset();
  Serve("1920x1080x24", true);
  Start({"--fullscreen"});
  std::string id = WindowId();
  ASSERT_FALSE(id.empty());
  std::this_thread::sleep_for(1s);
  Measure(id);
  ASSERT_GT(top, 30) << "a band above the picture";
  x->Run("xdotool mousemove " + At(300, 340) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.8");
  auto band = [&](const std::string& name) {
    fs::path xwd = dir / (name + ".xwd");
    x->Run("xwd -root -silent -out " + xwd.string());
    // The band as palette indices: the top rows of the X screen, 640 pixels wide at a time.
    int white = 0;
    for (int strip = 0; strip * 640 + 640 <= 1920; ++strip) {
      std::vector<uint8_t> px = WindowPixels(xwd, strip * 640, 0, 1);
      for (int y = 0; y < top && y < 480; ++y) {
        for (int sx = 0; sx < 640; ++sx) {
          white += px.size() == 640u * 480u && px[size_t(y) * 640 + size_t(sx)] == 15;
        }
      }
    }
    return white;
  };
  EXPECT_EQ(band("before"), 0);
  x->Run("xdotool key --window " + id + " ctrl+z sleep 0.5");  // nothing to undo: it says so
  // (The title first: reading the screen back takes a while in a sanitizer's build.)
  EXPECT_NE(x->Read("xdotool getwindowname " + id).find("der er intet at fortryde"), std::string::npos);
  EXPECT_GT(band("shown"), 100) << "the notice's letters";
  std::this_thread::sleep_for(4500ms);
  EXPECT_EQ(band("gone"), 0);
  x->Run("xdotool mousemove " + At(20, 473) + " mousedown 1 sleep 0.1 mouseup 1");
  EXPECT_EQ(Exit(), 0);
}

}  // namespace
