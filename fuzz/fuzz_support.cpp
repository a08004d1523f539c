/*
 * Gives the fuzz targets an emptied scratch directory, the build's data files and a headless run
 * of the program on a script.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/headless/headless_host.h"
#include "host/user_files/temporary_directory.h"
#include "platform/machine.h"
#include "shell/program.h"

// One directory serves the whole process, so a path from an earlier call loses its contents here.
fs::path FreshScratchDir() {
  // (Made by mkdtemp, not named by the process id, which may be another user's in /tmp.)
  static const TemporaryDirectory scratch("malerik-fuzz");
  if (scratch.Path().empty()) std::abort();
  scratch.Clear();
  return scratch.Path();
}

fs::path DataDir() { return fs::path(MALERIK_BUILD_DIR) / "data"; }

std::optional<std::vector<uint8_t>> DataFile(const std::string& name) {
  std::ifstream in(DataDir() / "grafik" / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunProgram(const std::string& script, const fs::path& dir) {
  std::vector<ScriptLine> lines;
  if (ParseScript(script, lines)) return -1;
  HeadlessHost host(std::move(lines), "fuzz");
  host.echoConsole = false;
  // RunMalerik takes no argument: code under it finds this machine through Machine::Current(), so
  // the drives are mapped first.
  Machine machine(host);
  machine.dos.MapDrive('C', dir);
  machine.dos.MapDrive('D', DataDir());
  machine.dos.SetPrinterPath(dir / "lpt1.txt");
  return RunMalerik();
}
