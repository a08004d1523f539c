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
#include "host/sdl/sdl_host.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "Usage: malerik [OPTION]...\n"
    "Malerik, a mouse-driven paint program (640 x 480, 16 colours).\n"
    "\n"
    "  --scale N           window scale, a whole number (default: the largest that fits)\n"
    "  --fullscreen        start full screen; Alt+Enter switches between window and full screen\n"
    "  --drive X=DIR       map DOS drive X: to the host directory DIR (may be repeated);\n"
    "                      C: is the working directory, D: the data directory\n"
    "  --printer PATH      file that receives what the program prints on LPT1\n"
    "                      (default: lpt1.txt in the working directory, appended to)\n"
    "  --headless --script FILE\n"
    "                      no window; all input from the event script FILE (- reads stdin)\n"
    "  --record FILE       with a window: write the session's input as an event script\n"
    "  --help, --version   this text, or the version\n"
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

int main(int argc, char** argv) {
  InstallSignalHandlers();
  std::ios::sync_with_stdio(false);  // a script on standard input is read a byte at a time
  std::vector<std::string> args(argv + 1, argv + argc);
  WindowOptions window;
  bool headless = false;
  std::string script;
  std::string printer;
  std::vector<std::pair<char, fs::path>> drives;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << "malerik " << MALERIK_VERSION << "\n";
      return 0;
    } else if (a == "--scale") {
      if (!value(v)) return UsageError("--scale needs a number");
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (*end || n < 1 || n > 16) return UsageError("--scale takes a whole number from 1 to 16");
      window.scale = int(n);
    } else if (a == "--fullscreen") {
      window.fullscreen = true;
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
    } else {
      return UsageError("unknown option '" + a + "'");
    }
  }
  if (headless && script.empty()) return UsageError("--headless needs --script FILE");
  if (!headless && !script.empty()) return UsageError("--script goes with --headless");
  if (headless && !window.recordPath.empty()) return UsageError("--record needs a window");

  std::unique_ptr<Host> host;
  if (headless) {
    auto run = OpenScript(script);
    if (!run) {
      std::cerr << "malerik: cannot read the script " << script << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    host = std::make_unique<HeadlessHost>(ReadScriptLines(std::move(run)), script);
  } else {
    host = std::make_unique<SdlHost>(window);
  }

  Machine machine(*host);
  machine.dos.MapDrive('D', FindDataDir());
  for (auto& [letter, dir] : drives) machine.dos.MapDrive(letter, dir);
  if (!printer.empty()) machine.dos.SetPrinterPath(fs::absolute(printer));
  int code = RunMalerik();
  if (!headless) {
    auto* sdl = static_cast<SdlHost*>(host.get());
    if (!sdl->RecordingOk()) {
      std::cerr << "malerik: the recording " << window.recordPath << " could not be written\n";
    }
  }
  return code;
}
