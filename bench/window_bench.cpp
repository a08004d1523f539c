// The window's figures under Xvfb 1920 x 1080 with openbox, each beside a peer's measured in
// the same run, taking turns: Debian's mtpaint, a small paint program that starts straight
// into its drawing window. Exec to the first frame that is not all black, processor share
// idle and during a freehand drag of 300 moves in 5 s, resident memory; and, for Malerik
// alone, the menu row replaced and a rubber band held still.
//
//   window_bench [--quick] [path/to/malerik]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "host/scripts/script_player.h"
#include "host/sdl/sdl_host.h"
#include "host/undo/picture_history.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "screen/menu_line.h"
#include "script_text.h"

using namespace std::chrono_literals;

namespace {

std::string program = std::string(MALERIK_BUILD_DIR) + "/malerik";

struct Peer {
  std::string name;
  std::vector<std::string> argv;
  std::string title;  // a part of its main window's name
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The top-level client window whose name holds `title`, searched from the root down.
Window FindWindow(Display* d, Window w, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    std::string n = name;
    XFree(name);
    if (n.find(title) != std::string::npos) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(d, children[i], title);
  if (children) XFree(children);
  return found;
}

// Where the window is on the screen, and its size; nothing while it is not shown.
struct Place {
  int x, y, w, h;
};
std::optional<Place> PlaceOf(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return std::nullopt;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return Place{x, y, a.width, a.height};
}

// Whether anything but black is drawn on the window's middle column or middle row: the
// window's edges and toolbars cross them. (Reading the whole window this often would load
// the X server, the more so the larger the window.)
bool AnyLight(Display* d, Window w, const Place& p) {
  bool light = false;
  for (auto [x, y, wd, ht] :
       {std::array<int, 4>{p.w / 2, 0, 1, p.h}, std::array<int, 4>{0, p.h / 2, p.w, 1}}) {
    XImage* image = XGetImage(d, w, x, y, unsigned(wd), unsigned(ht), AllPlanes, ZPixmap);
    if (!image) continue;
    for (int j = 0; j < ht && !light; ++j) {
      for (int i = 0; i < wd && !light; ++i) light = (XGetPixel(image, i, j) & 0xFFFFFF) != 0;
    }
    XDestroyImage(image);
  }
  return light;
}

// A program started in the X server, its window found and shown.
struct Running {
  pid_t pid = -1;
  Window window = 0;
  Place place{};
  double firstFrame = 0;  // seconds from exec to the first frame not all black
};

Running Launch(const XServer& x, const Peer& peer, const fs::path& home) {
  Display* d = XOpenDisplay(x.Display().c_str());
  Running r;
  if (!d) return r;
  XSetErrorHandler(IgnoreXErrors);
  const auto t0 = Clock::now();
  r.pid =
      Start(peer.argv, home,
            {"DISPLAY=" + x.Display(), "HOME=" + home.string(), "XDG_STATE_HOME=" + (home / "state").string(),
             "XDG_CONFIG_HOME=" + (home / "config").string()});
  while (Clock::now() - t0 < 20s) {
    if (!r.window) r.window = FindWindow(d, DefaultRootWindow(d), peer.title);
    if (r.window) {
      if (auto p = PlaceOf(d, r.window)) {
        if (AnyLight(d, r.window, *p)) {
          r.firstFrame = std::chrono::duration<double>(Clock::now() - t0).count();
          r.place = *p;
          break;
        }
      }
    }
    std::this_thread::sleep_for(500us);
  }
  // The window manager may still move the window it has just placed: wait until it stays.
  for (int i = 0; i < 50 && r.window; ++i) {
    std::this_thread::sleep_for(100ms);
    auto p = PlaceOf(d, r.window);
    if (!p) continue;
    const bool same = p->x == r.place.x && p->y == r.place.y && p->w == r.place.w && p->h == r.place.h;
    r.place = *p;
    if (same && i >= 3) break;
  }
  XCloseDisplay(d);
  return r;
}

// A share of one core over `during`, in per cent.
template <class F>
double Share(pid_t pid, F during) {
  const double c0 = CpuSeconds(pid);
  const auto t0 = Clock::now();
  during();
  return 100 * (CpuSeconds(pid) - c0) / std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Figures {
  std::vector<double> firstFrame, idle, drag, memory, pressInk, moveInk;
};

// The 5 x 5 screen pixels around (x, y), packed.
std::vector<unsigned long> Around(Display* d, int x, int y) {
  std::vector<unsigned long> v;
  XImage* image = XGetImage(d, DefaultRootWindow(d), x - 2, y - 2, 5, 5, AllPlanes, ZPixmap);
  if (!image) return v;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) v.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
  XDestroyImage(image);
  return v;
}

// Milliseconds from a synthetic input (sent with XTEST, as a hand's comes from the server)
// to a change of the screen around (x, y); 0 when nothing changed within a second.
template <class Send>
double ToInk(Display* d, int x, int y, Send send) {
  const auto before = Around(d, x, y);
  const auto t0 = Clock::now();
  send();
  XFlush(d);
  // (Asked again every 50 us: a tighter loop would keep the X server busy with this.)
  while (Clock::now() - t0 < 1s) {
    if (Around(d, x, y) != before) return std::chrono::duration<double>(Clock::now() - t0).count() * 1000;
    std::this_thread::sleep_for(50us);
  }
  return 0;
}

// Press to the first ink, and a move with the button held to its ink, at spots across the
// rectangle (x0, y0)-(x1, y1) of the X screen where the program's brush or pen draws.
void InkLatency(const XServer& x, int x0, int y0, int x1, int y1, Figures& f) {
  Display* d = XOpenDisplay(x.Display().c_str());
  if (!d) return;
  const int spots = quick ? 2 : 8;
  for (int i = 0; i < spots; ++i) {
    const int px = x0 + (x1 - x0) * (i % 4) / 4 + 10, py = y0 + (y1 - y0) * (i / 4) / 3 + 10;
    XTestFakeMotionEvent(d, -1, px, py, 0);
    XSync(d, False);
    std::this_thread::sleep_for(150ms);
    const double press = ToInk(d, px, py, [&] { XTestFakeButtonEvent(d, 1, True, 0); });
    std::this_thread::sleep_for(100ms);
    const double move = ToInk(d, px + 24, py + 6, [&] { XTestFakeMotionEvent(d, -1, px + 24, py + 6, 0); });
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    std::this_thread::sleep_for(150ms);
    if (press > 0) f.pressInk.push_back(press);
    if (move > 0) f.moveInk.push_back(move);
  }
  XCloseDisplay(d);
}

// The pointer's place on the X screen for screen pixel (sx, sy) of Malerik at scale 2.
std::string At(const Place& p, int sx, int sy) {
  const int scale = std::max(1, std::min(p.w / 640, p.h / 480));
  const int left = p.x + (p.w - 640 * scale) / 2, top = p.y + (p.h - 480 * scale) / 2;
  return std::to_string(left + sx * scale + scale / 2) + " " + std::to_string(top + sy * scale + scale / 2);
}

// 300 moves in 5 s with the button held, to and fro across a rectangle of the picture
// (in X screen coordinates).
std::string Drag(int x0, int y0, int x1, int y1) {
  const int moves = quick ? 60 : 300;
  std::string s = "mousemove " + std::to_string(x0) + " " + std::to_string(y0) + " mousedown 1 ";
  for (int i = 0; i < moves; ++i) {
    const int t = i % 40, row = i / 40;
    const int x = x0 + (x1 - x0) * (t < 20 ? t : 40 - t) / 20;
    const int y = y0 + (y1 - y0) * row / (moves / 40 + 1);
    s += "mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.0167 ";
  }
  return s + "mouseup 1";
}

void Round(const XServer& x, const Peer& peer, bool malerik, const fs::path& home, Figures& f,
           bool inkOnly = false) {
  Running r = Launch(x, peer, home);
  if (!r.window || r.firstFrame == 0) {
    std::printf("%s: no window seen\n", peer.name.c_str());
    Stop(r.pid);
    return;
  }
  const Place& p = r.place;
  std::this_thread::sleep_for(1s);
  if (!inkOnly) {
    f.firstFrame.push_back(r.firstFrame * 1000);
    f.idle.push_back(Share(r.pid, [] { std::this_thread::sleep_for(quick ? 1s : 5s); }));
    f.memory.push_back(double(ResidentKb(r.pid)) / 1024);
  }
  std::string drag;
  if (malerik) {
    // The title's OK, then "(Streg)", "(Frihånd)" and "(Menu)": the freehand tool.
    auto click = [&](int sx, int sy) {
      return "mousemove " + At(p, sx, sy) + " mousedown 1 sleep 0.08 mouseup 1 sleep 0.7 ";
    };
    x.Xdo(click(300, 340) + click(at::main_line::kStreg, kRowY) + click(at::line::kFrihaand, kRowY) +
          click(at::kMenu, kRowY));
    std::istringstream a(At(p, 100, 100)), b(At(p, 500, 400));
    int ax, ay, bx, by;
    a >> ax >> ay;
    b >> bx >> by;
    drag = Drag(ax, ay, bx, by);
  } else {
    // mtpaint's picture lies in the middle of its window; its brush is the tool it starts with.
    drag = Drag(p.x + p.w * 3 / 10, p.y + p.h * 35 / 100, p.x + p.w * 8 / 10, p.y + p.h * 85 / 100);
  }
  std::this_thread::sleep_for(300ms);
  if (!inkOnly) f.drag.push_back(Share(r.pid, [&] { x.Xdo(drag); }));
  std::this_thread::sleep_for(300ms);
  if (malerik) {
    int ax, ay, bx, by;
    std::istringstream(At(p, 60, 60)) >> ax >> ay;
    std::istringstream(At(p, 560, 420)) >> bx >> by;
    InkLatency(x, ax, ay, bx, by, f);
  } else {
    InkLatency(x, p.x + p.w * 3 / 10, p.y + p.h * 35 / 100, p.x + p.w * 8 / 10, p.y + p.h * 85 / 100, f);
  }
  Stop(r.pid);
}

// Replacing the menu row in a real window: wall and processor time (all threads), in this
// process.
void RowReplacement(const XServer& x) {
  setenv("DISPLAY", x.Display().c_str(), 1);
  Session session;
  WindowOptions options;
  options.scale = 2;
  options.session = &session;
  SdlHost host(std::move(options));
  Machine machine(host);
  machine.dos.MapDrive('D', fs::path(MALERIK_BUILD_DIR) / "data");
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "d:\\grafik");
  if (GraphResult() != 0) {
    std::printf("row replacement skipped: no window\n");
    return;
  }
  const int rows = quick ? 2 : 10;
  double cpu0 = CpuSeconds(getpid());
  auto t0 = Clock::now();
  for (int i = 0; i < rows; ++i) {
    ShowMenuLine(mlBlank);
    ShowMenuLine(i % 2 ? mlMain : mlLine);
  }
  double wall = std::chrono::duration<double>(Clock::now() - t0).count() / rows;
  double cpu = (CpuSeconds(getpid()) - cpu0) / rows;
  Line("menu row replaced, window at scale 2 (wall)", wall * 1000, "ms", "the PC's", 200, "about 0.2 s");
  Line("menu row replaced (processor, all threads)", cpu * 1000, "ms", "wall time", wall * 1000, "little");
  CloseGraph();
}

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A rubber band held still: its processor share, and how many screenshots taken at odd
// moments show it.
void RubberBand(const XServer& x, const fs::path& home) {
  Running r = Launch(x, {"malerik", {program, "--scale", "2"}, "Malerik"}, home);
  if (!r.window) return;
  const Place& p = r.place;
  auto click = [&](int sx, int sy) {
    return "mousemove " + At(p, sx, sy) + " mousedown 1 sleep 0.08 mouseup 1 sleep 0.7 ";
  };
  // "(Streg)", "(Lige Streg)", "(Menu)": the line tool and its rubber band.
  x.Xdo(click(300, 340) + click(at::main_line::kStreg, kRowY) + click(at::line::kLigeStreg, kRowY) +
        click(at::kMenu, kRowY));
  x.Xdo("mousemove " + At(p, 100, 240) + " mousedown 1 sleep 0.2 mousemove " + At(p, 540, 240) +
        " sleep 0.3");
  double band = Share(r.pid, [] { std::this_thread::sleep_for(quick ? 1s : 3s); });
  Line("rubber band held still (CPU)", band, "%", "one core", 100, "target < 25%");
  int shown = 0, shots = quick ? 5 : 40;
  std::istringstream middle(At(p, 320, 240));
  int mx, my;
  middle >> mx >> my;
  for (int i = 0; i < shots; ++i) {
    const fs::path shot = home / "band.xwd";
    if (std::system(("DISPLAY=" + x.Display() + " xwd -root -silent -out " + shot.string()).c_str()) != 0)
      continue;
    auto b = ReadAll(shot);
    if (b.size() > 100) {
      auto be = [&](size_t o) {
        return uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 | b[o + 3];
      };
      size_t data = be(0) + size_t(be(76)) * 12, bpl = be(48), bpp = be(44) / 8;
      // The band is white along y = 240 between its ends; look at its middle.
      size_t o = data + size_t(my) * bpl + size_t(mx) * bpp;
      if (o + 3 <= b.size() && b[o] == 0xFF && b[o + 1] == 0xFF && b[o + 2] == 0xFF) ++shown;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(37 + 11 * (i % 5)));
  }
  x.Xdo("mouseup 1");
  Line("rubber band seen in screenshots", 100.0 * shown / shots, "%", "all screenshots", 100,
       "target >= 33%");
  Stop(r.pid);
}

}  // namespace

int main(int argc, char** argv) {
  int frameRounds = 10;  // --frames N: how often the first frame is timed besides
  bool framesOnly = false;
  int inkRounds = 0;  // --ink N: press and move to ink alone, N rounds
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--quick") {
      quick = true;
    } else if (std::string(argv[i]) == "--frames" && i + 1 < argc) {
      frameRounds = std::atoi(argv[++i]);
      framesOnly = true;
    } else if (std::string(argv[i]) == "--ink" && i + 1 < argc) {
      inkRounds = std::atoi(argv[++i]);
    } else {
      program = fs::absolute(argv[i]).string();
    }
  }
  if (!Have("Xvfb") || !Have("xdotool") || !Have("xwd")) {
    std::printf("window figures skipped: Xvfb, xdotool or xwd missing\n");
    return 0;
  }
  XServer x("1920x1080x24", true);
  if (!x.Up()) {
    std::printf("window figures skipped: Xvfb did not start\n");
    return 0;
  }
  const fs::path work = WorkDir();
  if (!framesOnly && !inkRounds) {
    RowReplacement(x);
    RubberBand(x, work);
  }

  const Peer malerik{"malerik", {program, "--scale", "2"}, "Malerik"};
  const Peer mtpaint{"mtpaint", {"mtpaint"}, "mtPaint"};
  const bool peer = Have("mtpaint");
  if (!peer)
    std::printf("mtpaint is not installed: its figures are left out (scripts/bench.sh installs it)\n");
  Figures ours, theirs;
  fs::create_directories(work / "malerik");
  fs::create_directories(work / "mtpaint");
  // A first start of each, unmeasured: their files in place, the system's caches warm.
  Stop(Launch(x, malerik, work / "malerik").pid);
  if (peer) Stop(Launch(x, mtpaint, work / "mtpaint").pid);
  if (inkRounds) {
    Figures ours, theirs;
    for (int i = 0; i < inkRounds; ++i) {
      Round(x, malerik, true, work / "malerik", ours, true);
      if (peer) Round(x, mtpaint, false, work / "mtpaint", theirs, true);
    }
    const std::string vs = peer ? "mtpaint" : "mtpaint (not installed)";
    Line("press to the first ink", {ours.pressInk, theirs.pressInk}, 1, "ms", vs, "target <= 1");
    Line("a held move to its ink", {ours.moveInk, theirs.moveInk}, 1, "ms", vs, "target <= 1");
    return 0;
  }
  const int rounds = quick || framesOnly ? (framesOnly ? 0 : 1) : 7;
  for (int i = 0; i < rounds; ++i) {
    Round(x, malerik, true, work / "malerik", ours);
    if (peer) Round(x, mtpaint, false, work / "mtpaint", theirs);
  }
  // The first frame again, more often: it varies most.
  for (int i = 0; i < (quick ? 0 : frameRounds); ++i) {
    Running a = Launch(x, malerik, work / "malerik");
    if (a.firstFrame > 0) ours.firstFrame.push_back(a.firstFrame * 1000);
    Stop(a.pid);
    if (!peer) continue;
    Running b = Launch(x, mtpaint, work / "mtpaint");
    if (b.firstFrame > 0) theirs.firstFrame.push_back(b.firstFrame * 1000);
    Stop(b.pid);
  }
  const std::string vs = peer ? "mtpaint" : "mtpaint (not installed)";
  Line("exec to the first frame", {ours.firstFrame, theirs.firstFrame}, 1, "ms", vs, "target <= 1");
  if (framesOnly) return 0;
  Line("idle, 5 s (processor)", {ours.idle, theirs.idle}, 1, "%", vs, "target <= 1");
  Line("freehand drag, 300 moves in 5 s", {ours.drag, theirs.drag}, 1, "%", vs, "target <= 1");
  Line("resident memory", {ours.memory, theirs.memory}, 1, "MB", vs, "target <= 1");
  Line("press to the first ink", {ours.pressInk, theirs.pressInk}, 1, "ms", vs, "target <= 1");
  Line("a held move to its ink", {ours.moveInk, theirs.moveInk}, 1, "ms", vs, "target <= 1");
  return 0;
}
