// The page's entry: the program over the page host, C: in the browser's storage, D: the data
// files that come with the page. With a script (the page's ?script= address, for tests) it
// runs headless as `malerik --headless --script` does and leaves what it wrote in the page.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/user_files/printed_pages.h"
#include "host/web/web_host.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--script") {
    // As `malerik --headless --script FILE` in a fresh working directory: the same run.
    fs::create_directories("/work");
    fs::current_path("/work");
    HeadlessHost host(ReadScriptLines(std::make_unique<std::ifstream>(args[1], std::ios::binary)), args[1]);
    host.echoConsole = true;
    Machine machine(host);
    machine.dos.MapDrive('C', "/work");
    machine.dos.MapDrive('D', "/data");
    int code = RunMalerik();
    PageEnded(code);
    return code;
  }
  const fs::path driveC = kPageDriveC, printerDir = kPagePrinterDir;
  std::error_code ec;
  fs::create_directories(driveC, ec);
  fs::create_directories(printerDir, ec);
  WebHost host;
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
  host.Net().Finish(machine);
  PageEnded(code);
  return code;
}
