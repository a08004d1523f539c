// Runs the real program in-process on a headless script and keeps what it left behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "script_text.h"

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::vector<uint8_t> screen;  // 640 x 480 colour indices at the end of the run
  std::vector<std::string> console;
  long long polls = 0;

  uint8_t At(int x, int y) const { return screen[size_t(y) * 640 + size_t(x)]; }
};

struct RunOptions {
  fs::path workDir;     // C:, empty for a fresh temporary directory
  fs::path dataDir;     // D:, empty for the build's data directory
  fs::path printer;     // empty for lpt1.txt in the working directory
  bool display = true;  // whether InitGraph finds a screen
  // Called with the host before the run, to watch it.
  std::function<void(HeadlessHost&)> watch;
};

// Runs the script; a script error fails the test.
RunResult RunScript(const std::string& script, const RunOptions& options = {});

// Runs on lines made as the run goes; nothing from next ends the script. The script's name
// is what relative names in its `open` lines are taken from.
RunResult RunLines(std::function<std::optional<ScriptLine>()> next, const RunOptions& options = {},
                   const std::string& name = "test");

// Runs the script in a file, as `malerik --headless --script FILE` does.
RunResult RunScriptFile(const fs::path& script, const RunOptions& options = {});

// A fresh empty directory below the system's temporary directory.
fs::path TempDir();

// Starts the built malerik with the arguments in dir, with the environment's KEY=VALUE pairs
// added (HOME and XDG_STATE_HOME are dir and dir/state unless given), standard input from
// /dev/null and standard error into dir/stderr.txt.
pid_t Launch(const std::vector<std::string>& args, const fs::path& dir,
             const std::vector<std::string>& env = {});

// Waits for the process to end: its exit status (128 + a signal's number when one ended it),
// or -1 when it still runs after the timeout.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout);

// A file's text.
std::string ReadText(const fs::path& p);

// The menu row's pixels as text.
std::string Row(const RunResult& run);

// How many pixels of a rectangle, or of the Canvas, have colour c.
int Count(const RunResult& run, int x0, int y0, int x1, int y1, uint8_t c);
int CanvasCount(const RunResult& run, uint8_t c);

// A file's bytes, and a file of bytes.
std::vector<uint8_t> ReadBytes(const fs::path& p);
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b);

// Red dots at the Canvas corners and a blue bar in the middle, from the title on.
std::string Picture();

// Whether the menu row has text left of x only.
bool OnlyLeftOf(const RunResult& r, int x);

// A press of one poll on x of the menu row, placed where the menu reads the button, so that
// the line it opens does not see it held. The line shown then has text left of lineEnd only.
std::string QuickClick(const std::string& prefix, int x, int lineEnd, const RunOptions& o = {});

// A press of one poll on "(Print)" that prints exactly once.
std::string QuickPrint(const std::string& prefix, uintmax_t printedBytes = 263546);

// "(Extra)", "(Filer)" clicked quickly (held, it would also load), then "(Gem)" and a name.
std::string Save(const std::string& prefix, const std::string& name, const RunOptions& o = {});
// "(Extra)", "(Filer)" held on to "(Hent)", and a name.
std::string Load(const std::string& name);

// Where two pictures of colour indices, width pixels a row, first differ, row by row, leaving
// out the pixels skip names; empty when they agree.
std::string FirstDifference(const std::vector<uint8_t>& seen, const std::vector<uint8_t>& expected,
                            int width = 640, const std::function<bool(int, int)>& skip = {});

// The pixels of a rectangle of the screen as text, one character a pixel: '.' for colour 0,
// then 1..9 and a..f.
std::string Grid(const RunResult& run, int x0, int y0, int x1, int y1);
