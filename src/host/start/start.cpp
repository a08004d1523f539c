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
#include "host/scripts/script_player.h"
#include "host/session/session.h"
#include "host/start/data_dir.h"
#include "host/start/window_loader.h"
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

}  // namespace

int StartMalerik(const StartOptions& o) {
  if (auto conflict = Conflict(o)) return UsageError(*conflict);
  InstallSignalHandlers();
  std::ios::sync_with_stdio(false);  // a script on standard input is read a byte at a time

  Session session;
  std::unique_ptr<Host> host;
  WindowHost* window = nullptr;
  PictureHistory* picture = &session.Picture();
  if (o.headless) {
    auto run = OpenScript(o.script);
    if (!run) {
      std::cerr << "malerik: cannot read the script " << o.script << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    auto h = std::make_unique<HeadlessHost>(ReadScriptLines(std::move(run)), o.script);
    picture = &h->Picture();
    host = std::move(h);
  } else {
    std::string error;
    if (!o.record.empty() && !session.Record(o.record, error)) return UsageError(error);
    SessionStart start;
    start.journalDir = StateDirectory();
    start.resume = o.resume;
    start.note = [](const std::string& text) { std::cerr << "malerik: " << text << "\n"; };
    if (!session.Begin(start, error)) {
      std::cerr << "malerik: " << error << "\n";
      return 2;
    }
    WindowOptions w;
    w.scale = o.scale;
    w.fullscreen = o.fullscreen;
    w.session = &session;
    auto h = LoadWindowHost(std::move(w));
    window = h.get();
    host = std::move(h);
  }
  if (!o.picture.empty()) {
    // Shown after the title screen, as if loaded by "(Hent)".
    HostAction open{HostAction::Kind::Open, {}, o.picture};
    std::string error;
    if (ReadPictureFile(o.picture, open.canvas, error)) {
      picture->Request(std::move(open));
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

  for (const std::string& said : session.End(machine, code, interrupted))
    std::cerr << "malerik: " << said << "\n";
  return code;
}
