#include "host/start/start.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "host/headless/headless_host.h"
#include "host/pictures/picture_files.h"
#include "host/scripts/script_player.h"
#include "host/session/journal.h"
#include "host/session/session.h"
#include "host/start/data_dir.h"
#include "host/start/window_loader.h"
#include "host/user_files/new_file.h"
#include "host/user_files/user_dirs.h"
#include "platform/codepage.h"
#include "platform/dos_files.h"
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
  if (o.sessions && (o.headless || o.resume || !o.record.empty() || !o.picture.empty())) {
    return "--sessions lists the sessions and takes no --headless, --resume, --record or PICTURE";
  }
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

// What --sessions prints: the sessions --resume offers, numbered as it takes them.
int ListSessions(const fs::path& dir) {
  std::vector<std::string> notes;
  const std::vector<journals::SessionInfo> offered = journals::Offered(dir, notes);
  for (const std::string& n : notes) std::cerr << "malerik: " << n << "\n";
  if (offered.empty()) {
    std::cout << "No session with a drawing to resume in " << dir.string() << ".\n";
    return 0;
  }
  auto when = [](std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text);
  };
  std::cout << "Sessions malerik --resume can bring back, the last changed first (malerik --resume=N):\n";
  int n = 0;
  for (const journals::SessionInfo& s : offered) {
    const char* end = s.end == journals::SessionInfo::End::Saved      ? "saved"
                      : s.end == journals::SessionInfo::End::NotSaved ? "not saved"
                                                                      : "not ended (a crash or a kill)";
    std::cout << "  " << ++n << "  begun "
              << (s.started ? when(*s.started) : std::string("at an unknown time")) << ", last changed "
              << when(s.lastChange) << ", " << end << "  (" << s.id << ")\n";
  }
  if (!std::cout.flush()) return 1;
  return 0;
}

// Whether "(Gem)" can save a picture under the name it has: a .tgn whose name the program's
// file name entry can give.
bool SavedUnderItsName(const fs::path& picture) {
  std::string ext = picture.extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  const auto name = Utf8ToCp865(picture.stem().string());
  return ext == ".tgn" && name && IsTypedPictureName(*name);
}

}  // namespace

int StartMalerik(const StartOptions& o) {
  if (auto conflict = Conflict(o)) return UsageError(*conflict);
  if (o.sessions) return ListSessions(StateDirectory());
  InstallSignalHandlers();
  std::ios::sync_with_stdio(false);  // a script on standard input is read a byte at a time

  Session session;
  std::unique_ptr<Host> host;
  WindowHost* window = nullptr;
  PictureHistory* picture = &session.Picture();
  if (o.headless) {
    std::error_code ec;
    if (o.script != "-" && fs::is_directory(o.script, ec)) {
      std::cerr << "malerik: the script " << o.script << " is a directory\n";
      return 2;
    }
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
    start.which = o.resumeWhich;
    start.note = [](const std::string& text) { std::cerr << "malerik: " << text << "\n"; };
    if (!session.Begin(start, error)) {
      std::cerr << "malerik: " << error << "\n";
      return 2;
    }
    WindowOptions w;
    w.scale = o.scale;
    w.fullscreen = o.fullscreen;
    w.session = &session;
    auto h = LoadWindowHost(w);
    window = h.get();
    host = std::move(h);
  }
  bool opened = false;
  if (!o.picture.empty()) {
    // Shown after the title screen, as if loaded by "(Hent)".
    HostAction open{HostAction::Kind::Open, {}, o.picture};
    std::string error;
    if (ReadPictureFile(o.picture, open.canvas, error)) {
      picture->Request(std::move(open));
      opened = true;
    } else {
      std::cerr << "malerik: " << error << "; starting with an empty Canvas\n";
    }
  }

  Machine machine(*host);
  machine.dos.MapDrive('D', FindDataDir());
  // C: is where people expect their pictures: the folder of the picture named (so that a
  // save under its name replaces that very file), or from the desktop's menu the pictures
  // folder; else the working directory. --drive C= says otherwise.
  bool driveC = false;
  for (const std::string& d : o.drives) {
    driveC = driveC || std::toupper(static_cast<unsigned char>(d[0])) == 'C';
  }
  if (!driveC) {
    fs::path c;
    if (opened && SavedUnderItsName(o.picture)) {
      c = fs::absolute(o.picture).parent_path();
    } else if (o.desktop) {
      c = PicturesDirectory();
      std::error_code ec;
      fs::create_directories(c, ec);
    }
    if (!c.empty()) machine.dos.MapDrive('C', c);
    if (opened && !SavedUnderItsName(o.picture)) {
      const fs::path folder = c.empty() ? fs::current_path() : c;
      std::cerr << "malerik: " << o.picture
                << " has no name (Gem) can give it (up to eight letters and .tgn); "
                << "(Gem) saves in " << folder.string() << "\n";
      session.Tell(fs::path(o.picture).filename().string() +
                   " kan ikke gemmes under sit navn; (Gem) gemmer i " + folder.string());
    }
  }
  for (const std::string& d : o.drives) {
    machine.dos.MapDrive(char(std::toupper(static_cast<unsigned char>(d[0]))), fs::absolute(d.substr(2)));
  }
  if (!o.printer.empty()) {
    machine.dos.SetPrinterPath(fs::absolute(o.printer));
  } else if (o.desktop) {
    // Not in whatever folder the desktop started the program in: with its other files.
    std::string error;
    if (MakePrivateDirectory(StateDirectory(), error)) {
      machine.dos.SetPrinterPath(StateDirectory() / "lpt1.txt");
    }
  }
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

  for (const std::string& said : session.End(machine, code, interrupted, window->LastPoll())) {
    std::cerr << "malerik: " << said << "\n";
  }
  return code;
}
