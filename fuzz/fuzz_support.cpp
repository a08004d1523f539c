#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/headless/headless_host.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace {

// Made by mkdtemp (a name by the process id alone may be another user's in a shared /tmp)
// and removed when the fuzzer ends.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "malerik-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

}  // namespace

fs::path FreshScratchDir() {
  static const Scratch scratch;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(scratch.dir, ec)) fs::remove_all(e.path(), ec);
  return scratch.dir;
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
  Machine machine(host);
  machine.dos.MapDrive('C', dir);
  machine.dos.MapDrive('D', DataDir());
  machine.dos.SetPrinterPath(dir / "lpt1.txt");
  return RunMalerik();
}
