// The emulated PC's command line: which host shows the program, how DOS drives map to host
// directories, where the printer port writes. The program itself takes no arguments.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/picture_files.h"
#include "host/printed_pages.h"
#include "host/safety_net.h"
#include "host/sdl/sdl_host.h"
#include "host/user_dirs.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "Usage: malerik [OPTION]... [PICTURE]\n"
    "Malerik, a mouse-driven paint program (640 x 480, 16 colours).\n"
    "\n"
    "  --scale N           window scale, a whole number (default: the largest that fits)\n"
    "  --fullscreen        start full screen; Alt+Enter switches between window and full screen\n"
    "  --drive X=DIR       map DOS drive X: to the host directory DIR (may be repeated);\n"
    "                      C: is the working directory, D: the data directory\n"
    "  --printer PATH      file that receives what the program prints on LPT1\n"
    "                      (default: lpt1.txt in the working directory, appended to)\n"
    "  --print-pages DIR   every print also writes the printed Canvas as DIR/udskrift-NNN.png\n"
    "  --print-command CMD every printed page is handed to CMD (words, no shell), e.g. lp\n"
    "  --desktop           as from the desktop's menu: printed pages go to the pictures\n"
    "                      directory's Malerik-udskrifter\n"
    "  --headless --script FILE\n"
    "                      no window; all input from the event script FILE (- reads stdin)\n"
    "  --record FILE       with a window: write the session's input as an event script\n"
    "  --resume            replay the last session's journal and go on from where it ended\n"
    "  -h, --help          this text\n"
    "  -V, --version       the version\n"
    "\n"
    "PICTURE, a .tgn or a PNG, is shown on the Canvas after the title screen. In the window,\n"
    "Ctrl+Z undoes the last change of the picture, Ctrl+Y (or Ctrl+Shift+Z) redoes it, and\n"
    "Print Screen saves the screen as a PNG in the pictures directory. Every session is kept\n"
    "as a journal in $XDG_STATE_HOME/malerik (~/.local/state/malerik).\n"
    "\n"
    "Exit status: 0 after (Slut) or closing the window, 1 when graphics fail to start,\n"
    "255 after Ctrl-Break (Ctrl+Pause or Ctrl+Alt+B), 2 for a usage or script error,\n"
    "3 when a headless script runs out while the program still runs.\n";

int UsageError(const std::string& message) {
  std::cerr << "malerik: " << message << "\nTry 'malerik --help'.\n";
  return 2;
}

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

// The data directory holds grafik with the driver and the fonts: beside the executable in
// the build tree, or in share/malerik of an installed copy.
fs::path FindDataDir() {
  fs::path dir = ExecutableDir();
  for (const fs::path& candidate :
       {dir / "data", dir.parent_path() / "share" / "malerik", fs::path(MALERIK_DATA_DIR)}) {
    std::error_code ec;
    if (fs::is_directory(candidate / "grafik", ec)) return candidate;
  }
  return dir / "data";
}

// The script, opened once: a pipe, a FIFO or standard input is read as the run goes.
std::unique_ptr<std::istream> OpenScript(const std::string& name) {
  if (name == "-") return std::make_unique<std::istream>(std::cin.rdbuf());
  auto in = std::make_unique<std::ifstream>(name, std::ios::binary);
  if (!*in) return nullptr;
  return in;
}

}  // namespace

extern "C" void OnEndSignal(int) { Host::RequestEnd(); }

// A printer or a script on a pipe whose other end is gone gives EPIPE, a fault like any
// other, not death by SIGPIPE. SIGTERM and SIGHUP end the run at its next poll, as closing
// the window does.
void InstallSignalHandlers() {
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction end {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  sigaction(SIGTERM, &end, nullptr);
  sigaction(SIGHUP, &end, nullptr);
}

// The newest journal in the state directory; empty when there is none.
std::string LastJournal() {
  std::error_code ec;
  std::string best;
  for (const auto& e : fs::directory_iterator(StateDirectory(), ec)) {
    std::string n = e.path().filename().string();
    if (n.rfind("session-", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0 &&
        e.path().string() > best) {
      best = e.path().string();
    }
  }
  return best;
}

int main(int argc, char** argv) {
  InstallSignalHandlers();
  std::ios::sync_with_stdio(false);  // a script on standard input is read a byte at a time
  std::vector<std::string> args;
  // --option=value is --option value.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    size_t eq = a.find('=');
    if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
      args.push_back(a.substr(0, eq));
      args.push_back(a.substr(eq + 1));
    } else {
      args.push_back(a);
    }
  }
  WindowOptions window;
  bool headless = false, resume = false, desktop = false;
  PageOptions pages;
  std::string script, printer, picture;
  std::vector<std::string> windowOnly;
  std::vector<std::pair<char, fs::path>> drives;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::cout << kUsage << std::flush;
      return std::cout ? 0 : 1;
    } else if (a == "--version" || a == "-V") {
      std::cout << "malerik " << MALERIK_VERSION << "\n"
                << "Copyright (C) 2026 the Malerik team. The code is under the MIT licence; the program\n"
                << "holds a GPL-2+ font, so it is distributed under the GPL-2+ as a whole. There is NO\n"
                << "WARRANTY. See /usr/share/doc/malerik/copyright.\n"
                << std::flush;
      return std::cout ? 0 : 1;
    } else if (a == "--scale") {
      if (!value(v)) return UsageError("--scale needs a number");
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || n < 1 || n > 16) {
        return UsageError("--scale takes a whole number from 1 to 16");
      }
      window.scale = int(n);
      windowOnly.push_back(a);
    } else if (a == "--fullscreen") {
      window.fullscreen = true;
      windowOnly.push_back(a);
    } else if (a == "--drive") {
      if (!value(v) || v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
        return UsageError("--drive takes X=DIR, for example --drive A=/tmp/floppy");
      }
      std::error_code ec;
      if (!fs::is_directory(v.substr(2), ec)) return UsageError("--drive: no directory " + v.substr(2));
      drives.emplace_back(char(std::toupper(static_cast<unsigned char>(v[0]))), fs::absolute(v.substr(2)));
    } else if (a == "--printer") {
      if (!value(printer) || printer.empty()) return UsageError("--printer needs a path");
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--script") {
      if (!value(script)) return UsageError("--script needs a file");
    } else if (a == "--record") {
      if (!value(window.recordPath) || window.recordPath.empty()) return UsageError("--record needs a file");
      windowOnly.push_back(a);
    } else if (a == "--print-pages") {
      if (!value(pages.dir) || pages.dir.empty()) return UsageError("--print-pages needs a directory");
    } else if (a == "--print-command") {
      if (!value(pages.command) || pages.command.empty()) {
        return UsageError("--print-command needs a command");
      }
    } else if (a == "--desktop") {
      // As the desktop entry starts it: printed pages go to the pictures directory.
      desktop = true;
    } else if (a == "--resume") {
      resume = true;
      windowOnly.push_back(a);
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("unknown option '" + a + "'");
    } else if (picture.empty()) {
      picture = a;
    } else {
      std::string both = "one picture at a time: '" + picture;
      both += "' and '" + a + "'";
      return UsageError(both);
    }
  }
  if (headless && script.empty()) return UsageError("--headless needs --script FILE");
  if (!headless && !script.empty()) return UsageError("--script goes with --headless");
  if (headless && !windowOnly.empty()) {
    return UsageError(windowOnly.front() + " needs a window, not --headless");
  }
  if (!window.recordPath.empty()) {
    // Fails now, not silently at the session's end.
    std::ofstream probe(window.recordPath, std::ios::binary | std::ios::app);
    if (!probe) {
      return UsageError("--record: cannot write " + window.recordPath + ": " + std::strerror(errno));
    }
  }

  std::unique_ptr<Host> host;
  SafetyNet* net = nullptr;
  if (headless) {
    auto run = OpenScript(script);
    if (!run) {
      std::cerr << "malerik: cannot read the script " << script << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    auto h = std::make_unique<HeadlessHost>(ReadScriptLines(std::move(run)), script);
    net = &h->Net();
    host = std::move(h);
  } else {
    window.journalDir = StateDirectory().string();
    if (resume) {
      window.resumeFrom = LastJournal();
      if (window.resumeFrom.empty()) {
        std::cerr << "malerik: no session to resume in " << StateDirectory().string() << "\n";
        return 2;
      }
    }
    auto h = std::make_unique<SdlHost>(window);
    net = &h->Net();
    host = std::move(h);
  }
  if (!picture.empty()) {
    // Shown after the title screen, as if loaded by "(Hent)".
    HostAction open{HostAction::Kind::Open, {}, picture};
    std::string error;
    if (ReadPictureFile(picture, open.canvas, error)) {
      net->Request(std::move(open));
    } else {
      std::cerr << "malerik: " << error << "; starting with an empty Canvas\n";
    }
  }

  Machine machine(*host);
  machine.dos.MapDrive('D', FindDataDir());
  for (auto& [letter, dir] : drives) machine.dos.MapDrive(letter, dir);
  if (!printer.empty()) machine.dos.SetPrinterPath(fs::absolute(printer));
  if (pages.dir.empty() && desktop) pages.dir = (PicturesDirectory() / "Malerik-udskrifter").string();
  if (!pages.command.empty() && pages.dir.empty()) {
    pages.dir = fs::temp_directory_path() / "malerik-udskrifter";
  }
  if (!pages.dir.empty()) {
    machine.dos.SetPageHook(PrintedPages(machine, {fs::absolute(pages.dir).string(), pages.command}));
  }
  int code = RunMalerik();
  if (!headless) {
    auto* sdl = static_cast<SdlHost*>(host.get());
    sdl->SessionEnded(!sdl->EndedByHost());
    net->Finish(machine);
    if (!sdl->RecordingOk()) {
      std::cerr << "malerik: the recording " << window.recordPath << " could not be written\n";
    }
    if (net->Unsaved() && !sdl->JournalPath().empty()) {
      std::cerr << "malerik: the drawing was not saved; malerik --resume brings it back\n";
    }
  }
  return code;
}
