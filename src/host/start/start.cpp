#include "host/start/start.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "host/headless/headless_host.h"
#include "host/pictures/picture_files.h"
#include "host/safety/journal.h"
#include "host/safety/safety_net.h"
#include "host/scripts/script_player.h"
#include "host/sdl/window_host.h"
#include "host/start/data_dir.h"
#include "host/user_files/user_dirs.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace fs = std::filesystem;

namespace {

int UsageError(const std::string& message) {
  std::cerr << "malerik: " << message << "\nTry 'malerik --help'.\n";
  return 2;
}

// What the options cannot mean together.
std::optional<std::string> Conflict(const StartOptions& o) {
  if (o.headless && o.script.empty()) return "--headless needs --script FILE";
  if (!o.headless && !o.script.empty()) return "--script goes with --headless";
  if (o.headless) {
    for (auto [given, name] : {std::pair{o.scale != 0, "--scale"}, std::pair{o.fullscreen, "--fullscreen"},
                               std::pair{!o.record.empty(), "--record"}, std::pair{o.resume, "--resume"}}) {
      if (given) return std::string(name) + " needs a window, not --headless";
    }
  }
  return std::nullopt;
}

// The script, opened once: a pipe, a FIFO or standard input is read as the run goes.
std::unique_ptr<std::istream> OpenScript(const std::string& name) {
  if (name == "-") return std::make_unique<std::istream>(std::cin.rdbuf());
  auto in = std::make_unique<std::ifstream>(name, std::ios::binary);
  if (!*in) return nullptr;
  return in;
}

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

// The journal --resume replays, as lines for the window; nothing when there is none.
std::unique_ptr<ScriptPlayer> ResumeLast(const fs::path& state) {
  std::vector<std::string> notes;
  std::optional<journals::Resumable> last = journals::FindResumable(state, notes);
  for (const std::string& n : notes) std::cerr << "malerik: " << n << "\n";
  if (!last) return nullptr;
  const std::string name = last->path.string();
  auto cut = [name](int line, const std::string&) {
    std::cerr << "malerik: " << name << ":" << line
              << ": the last line was cut off when the session ended; resumed up to the line before\n";
  };
  auto bad = [name](const ScriptError& e) {
    std::cerr << "malerik: " << name << ":" << e.lineNumber << ": " << e.message
              << "; resumed up to the line before\n";
  };
  return std::make_unique<ScriptPlayer>(journals::Lines(*last, cut, bad), name);
}

}  // namespace

int StartMalerik(const StartOptions& o) {
  if (auto conflict = Conflict(o)) return UsageError(*conflict);
  InstallSignalHandlers();
  std::ios::sync_with_stdio(false);  // a script on standard input is read a byte at a time

  SessionLog log;
  SafetyNet windowNet;
  std::unique_ptr<Host> host;
  WindowHost* window = nullptr;
  SafetyNet* net = &windowNet;
  if (o.headless) {
    auto run = OpenScript(o.script);
    if (!run) {
      std::cerr << "malerik: cannot read the script " << o.script << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    auto h = std::make_unique<HeadlessHost>(ReadScriptLines(std::move(run)), o.script);
    net = &h->Net();
    host = std::move(h);
  } else {
    std::string error;
    // Checked now, not found out at the session's end.
    if (!o.record.empty() && !log.recording.OpenNamed(o.record, "# recorded by malerik --record\n", error)) {
      return UsageError("--record: cannot write " + error);
    }
    const fs::path state = StateDirectory();
    WindowOptions w;
    if (o.resume) {
      w.replay = ResumeLast(state);
      if (!w.replay) {
        std::cerr << "malerik: no session with a drawing to resume in " << state.string() << "\n";
        return 2;
      }
    }
    if (!journals::Create(state, std::chrono::system_clock::now(), log.journal, error)) {
      std::cerr << "malerik: the session's journal cannot be written (" << error
                << "); going on without it: malerik --resume cannot bring this session back\n";
    }
    w.scale = o.scale;
    w.fullscreen = o.fullscreen;
    w.net = &windowNet;
    w.log = &log;
    auto h = MakeWindowHost(std::move(w));
    window = h.get();
    host = std::move(h);
  }
  if (!o.picture.empty()) {
    // Shown after the title screen, as if loaded by "(Hent)".
    HostAction open{HostAction::Kind::Open, {}, o.picture};
    std::string error;
    if (ReadPictureFile(o.picture, open.canvas, error)) {
      net->Request(std::move(open));
    } else {
      std::cerr << "malerik: " << error << "; starting with an empty Canvas\n";
    }
  }

  Machine machine(*host);
  machine.dos.MapDrive('D', FindDataDir());
  for (const std::string& d : o.drives) {
    machine.dos.MapDrive(char(std::toupper(static_cast<unsigned char>(d[0]))), fs::absolute(d.substr(2)));
  }
  if (!o.printer.empty()) machine.dos.SetPrinterPath(fs::absolute(o.printer));
  PageOptions pages = o.pages;
  if (pages.dir.empty() && o.desktop) pages.dir = (PicturesDirectory() / "Malerik-udskrifter").string();
  if (!pages.command.empty() && pages.dir.empty()) {
    // The pages a command is handed are the user's own: never in a shared folder.
    pages.dir = (StateDirectory() / "udskrifter").string();
    pages.privateDir = true;
  }
  pages.wait = o.headless;
  std::shared_ptr<PrintedPages> printed;
  if (!pages.dir.empty()) {
    pages.dir = fs::absolute(pages.dir).string();
    printed = std::make_shared<PrintedPages>(machine, pages);
    machine.dos.SetPageHook(PageHook(printed));
  }

  const int code = RunMalerik();
  const bool interrupted = Host::EndRequested() || (window && window->EndedByHost());
  if (printed) printed->Finish(!interrupted);
  if (!window) return code;

  // How the program ended, for a later resume: it goes on from before the press of "(Slut)"
  // or the Ctrl-Break.
  if (!interrupted) log.Ended(code);
  net->Finish(machine);
  log.Flush();
  if (log.recording.IsOpen() && !log.recording.Ok()) {
    std::cerr << "malerik: the recording " << o.record << " could not be written\n";
  }
  if (net->Unsaved(machine)) {
    if (log.journal.IsOpen() && log.journal.Ok()) {
      std::cerr << "malerik: the drawing was not saved; malerik --resume brings it back\n";
    } else {
      std::cerr << "malerik: the drawing was not saved, and the session's journal could not be written: "
                   "malerik --resume cannot bring it back\n";
    }
  }
  return code;
}
