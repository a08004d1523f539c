// The page's entry: the program over the page host, C: in the browser's storage, D: the data
// files that come with the page, and a journal of the session that "Genoptag" brings back
// (--resume). With a script (the page's ?script= address, for tests) it runs headless as
// `malerik --headless --script` does and leaves what it wrote in the page.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/session/session.h"
#include "host/user_files/printed_pages.h"
#include "host/web/web_host.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace fs = std::filesystem;

// What the page asks of the session (page_bridge.cpp).
void PageSessionStarted(Session* session);

namespace {

int RunScript(const std::string& script) {
  // As `malerik --headless --script FILE` in a fresh working directory: the same run.
  fs::create_directories("/work");
  fs::current_path("/work");
  HeadlessHost host(ReadScriptLines(std::make_unique<std::ifstream>(script, std::ios::binary)), script);
  host.echoConsole = true;
  Machine machine(host);
  machine.dos.MapDrive('C', "/work");
  machine.dos.MapDrive('D', "/data");
  int code = RunMalerik();
  PageEnded(code);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--script") return RunScript(args[1]);
  // --resume: the last changed of the sessions offered; --resume=ID: the one "Genoptag" chose.
  const bool resume =
      args.size() == 1 && args[0].rfind("--resume", 0) == 0 && (args[0].size() == 8 || args[0][8] == '=');
  const std::string which = resume && args[0].size() > 9 ? args[0].substr(9) : "";
  const fs::path driveC = kPageDriveC, printerDir = kPagePrinterDir, journalDir = kPageJournalDir;
  std::error_code ec;
  fs::create_directories(driveC, ec);
  fs::create_directories(printerDir, ec);
  fs::create_directories(journalDir, ec);

  // The journals the page brought back from the browser's storage, of which "Genoptag" resumes
  // the one chosen.
  Session session;
  std::string error;
  SessionStart start;
  start.journalDir = journalDir;
  start.resume = resume;
  start.which = which;
  if (!session.Begin(start, error)) {
    start.resume = false;
    session.Begin(start, error);
  }
  PageSessionStarted(&session);

  WebHost host(session);
  Machine machine(host);
  machine.dos.MapDrive('C', driveC);
  machine.dos.MapDrive('D', "/data");
  machine.dos.SetPrinterPath(printerDir / "lpt1.txt");
  auto pages = std::make_shared<PrintedPages>(machine, PageOptions{printerDir.string(), ""});
  machine.dos.SetPageHook([&host, pages] {
    host.Printed();
    return (*pages)();
  });
  int code = RunMalerik();
  session.End(machine, code, false, host.LastPoll());
  PageEnded(code);
  return code;
}
