/*
 * Makes the hook that turns each print into a numbered PNG. When called, it copies the Canvas out
 * of the screen, writes it under the next number in the directory and, if a command is set, runs
 * that with the page's path and waits for it. The hook keeps a reference to the machine, which
 * must outlive it, but its own copy of the options.
 */
#include "host/printed_pages.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "files/picture_format.h"
#include "host/png_image.h"
#include "platform/machine.h"
#include "screen/geometry.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The next free number in dir.
int NextPage(const fs::path& dir) {
  int last = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    // The prefix is 9 characters long and atoi stops at the dot, so udskrift-007.png counts as 7.
    // Gaps are not filled: with 001 and 007 there, the next is 8.
    if (n.rfind("udskrift-", 0) == 0) last = std::max(last, std::atoi(n.c_str() + 9));
  }
  return last + 1;
}

bool RunCommand(const std::string& command, const std::string& page) {
  std::istringstream words(command);
  std::vector<std::string> argv;
  for (std::string w; words >> w;) argv.push_back(w);
  if (argv.empty()) return true;
  argv.push_back(page);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // These point into argv's strings, so argv must not change from here on.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
#ifdef __EMSCRIPTEN__
  return false;  // a page starts no programs
#else
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  // A signal can interrupt the wait, which is then simply resumed.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

}  // namespace

std::function<int()> PrintedPages(Machine& m, const PageOptions& options) {
  return [&m, options]() -> int {
    if (options.dir.empty()) return kDosOk;
    std::error_code ec;
    // A failure here is not reported by itself; it shows when the page cannot be created.
    fs::create_directories(options.dir, ec);
    std::vector<uint8_t> canvas(kPictureWords);
    for (int y = 0; y < kPictureHeight; ++y) {
      // Screen rows lie Graphics::kWidth apart and Canvas rows kPictureWidth, hence the copy row
      // by row.
      const uint8_t* row = m.graphics.Pixels() + size_t(kCanvasTop + y) * Graphics::kWidth + kCanvasLeft;
      std::copy(row, row + kPictureWidth, canvas.begin() + ptrdiff_t(y) * kPictureWidth);
    }
    char name[32];
    std::snprintf(name, sizeof name, "udskrift-%03d.png", NextPage(options.dir));
    const fs::path page = fs::path(options.dir) / name;
    std::string error;
    if (!WritePalettePng(page.string(), canvas.data(), kPictureWidth, kPictureHeight, error)) {
      std::fprintf(stderr, "malerik: the printed page: %s\n", error.c_str());
      // A partly written page would otherwise stay and use up a number.
      fs::remove(page, ec);
      return kDeviceWriteFault;
    }
    // When the command fails the page is kept, though the program is told of a fault.
    if (!options.command.empty() && !RunCommand(options.command, page.string())) {
      std::fprintf(stderr, "malerik: '%s %s' failed\n", options.command.c_str(), page.c_str());
      return kDeviceWriteFault;
    }
    return kDosOk;
  };
}
