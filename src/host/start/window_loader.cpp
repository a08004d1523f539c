// The window host from its module, found beside the program in the build tree or in the
// library directory of an installed copy.
#include "host/start/window_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A host whose graphics never start, when the window cannot be had: the program says so on
// its text screen and ends with status 1, as without a display.
class NoWindow : public WindowHost {
 public:
  bool OpenDisplay() override { return false; }
  void BeforePoll(PollKind) override {}
  bool EndedByHost() const override { return false; }
  long long LastPoll() const override { return 0; }
};

}  // namespace

std::unique_ptr<WindowHost> LoadWindowHost(WindowOptions options) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec).parent_path();
  std::string why;
  for (const fs::path& candidate :
       {exe / "malerik-window.so", exe.parent_path() / MALERIK_MODULE_DIR / "malerik-window.so",
        fs::path(MALERIK_MODULE_FULL_DIR) / "malerik-window.so"}) {
    if (!fs::exists(candidate, ec)) continue;
    // Lazily: SDL brings some forty libraries, of which the window uses a few functions.
    void* module = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
      why = dlerror();
      continue;
    }
    using Make = WindowHost* (*)(WindowOptions*);
    if (auto make = reinterpret_cast<Make>(dlsym(module, "malerik_make_window_host"))) {
      return std::unique_ptr<WindowHost>(make(&options));
    }
    why = candidate.string() + " is no window module";
  }
  std::fprintf(stderr, "malerik: cannot load the window: %s\n",
               why.empty() ? "malerik-window.so is not installed" : why.c_str());
  return std::make_unique<NoWindow>();
}
