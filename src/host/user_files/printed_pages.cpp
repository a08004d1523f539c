/*
 * Writes the printed Canvas as numbered PNG files and can hand each to a command. The print hook
 * first reports a failure left by an earlier command, then prepares the directory, encodes and
 * writes the page, and starts the command. A watcher thread polls each child process and kills its
 * process group at the time limit or when the program ends. Watchers and hook share one failure
 * text under a mutex, and reading it clears it. The watchers are joined before the object goes.
 */
#include "host/user_files/printed_pages.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <wordexp.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "files/picture_format.h"
#include "host/pictures/canvas.h"
#include "host/pictures/png_image.h"
#include "host/user_files/new_file.h"
#include "platform/dos_files.h"
#include "platform/host.h"
#include "platform/machine.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The next number after the highest page in dir.
int NextPage(const fs::path& dir) {
  int last = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    // The prefix is 9 characters, so atoi starts at the digits and stops at the dot:
    // udskrift-007.png gives 7, and the next page is 8. Gaps are not filled, and a directory that
    // cannot be read gives 1.
    if (n.rfind("udskrift-", 0) == 0) last = std::max(last, std::atoi(n.c_str() + 9));
  }
  return last + 1;
}

}  // namespace

// Commands handed a page, each in a process group of its own, watched by a thread of its own
// so that the program never waits for one.
class PageCommands {
 public:
  explicit PageCommands(int timeoutSeconds) : timeout_(timeoutSeconds) {}
  // Joining is required here: the watchers use this object's members, and destroying a joinable
  // std::thread terminates the program.
  ~PageCommands() { EndAll(std::chrono::seconds(0)); }

  // A failure since the last call, or empty.
  std::string TakeFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string f;
    std::swap(f, failure_);
    return f;
  }

  void Start(const std::string& command, const std::string& page) {
#ifdef __EMSCRIPTEN__
    (void)command;
    (void)page;
    Fail("a page starts no programs");
#else
    std::vector<std::string> argv;
    std::string why;
    if (!SplitCommand(command, argv, why)) {
      Fail(why);
      return;
    }
    if (argv.empty()) return;
    // Added after the splitting, so a path with spaces stays one argument.
    argv.push_back(page);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // These pointers reach into argv's strings, so argv must not change between here and the
    // spawn.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // Its own process group, so that it can be ended with whatever it started; standard input
    // from nowhere (a script may come on ours); SIGPIPE as usual, which this program ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, hence strerror(e) and not errno.
    int e = posix_spawnp(&pid, args[0], &files, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    const std::string what = "'" + command + " " + page + "'";
    if (e != 0) {
      Fail(what + " could not be started: " + std::strerror(e));
      return;
    }
    watchers_.emplace_back([this, pid, what] { Watch(pid, what); });
#endif
  }

  // Waits for every command started to end, by itself or at its time.
  void Join() {
    for (auto& t : watchers_) t.join();
    watchers_.clear();
  }

  // Gives the commands still running up to `grace` (never past their own time), then ends
  // them.
  void EndAll(std::chrono::seconds grace) {
    {
      // The lock is released before the joins: the watchers take the same mutex in their loop and
      // in Fail, so joining under it would deadlock.
      std::lock_guard<std::mutex> lock(mutex_);
      graceUntil_ = std::chrono::steady_clock::now() + grace;
      ending_ = true;
    }
    for (auto& t : watchers_) t.join();
    watchers_.clear();
  }

 private:
  void Fail(const std::string& message) {
    std::fprintf(stderr, "malerik: the printed page: %s\n", message.c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    // A later failure replaces one not yet taken; standard error has had both.
    failure_ = message;
  }

  void Watch(pid_t pid, const std::string& what) {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_);
    int status = 0;
    for (;;) {
      // WNOHANG keeps this from blocking, so the time limit and a request to end are looked at
      // about every 20 ms.
      pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid || (r < 0 && errno != EINTR)) break;
      const auto now = std::chrono::steady_clock::now();
      bool end = now >= until || Host::EndRequested();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ending_ && now >= graceUntil_) end = true;
      }
      if (end) {
        // The command and whatever it started.
        ::kill(-pid, SIGTERM);
        // The group has a tenth of a second to act on SIGTERM before SIGKILL, which cannot be
        // caught. The blocking waitpid then reaps the child.
        std::this_thread::sleep_for(100ms);
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        Fail(what + (now >= until ? " did not end within " + std::to_string(timeout_) + " s and was ended"
                                  : " was ended with the program"));
        return;
      }
      std::this_thread::sleep_for(20ms);
    }
    // A command killed by a signal of its own has no exit status, so its message says only that it
    // failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      Fail(what + " failed" +
           (WIFEXITED(status) ? " with status " + std::to_string(WEXITSTATUS(status)) : std::string()));
    }
  }

  int timeout_;
  // Guards failure_, ending_ and graceUntil_. watchers_ is left out because the watcher threads
  // never touch it.
  std::mutex mutex_;
  std::string failure_;
  std::vector<std::thread> watchers_;
  bool ending_ = false;
  std::chrono::steady_clock::time_point graceUntil_{};
};

PrintedPages::PrintedPages(Machine& m, PageOptions options)
    : m_(m),
      options_(std::move(options)),
      commands_(std::make_unique<PageCommands>(options_.timeoutSeconds)) {}

// Defined here, where PageCommands is complete, as the unique_ptr needs in order to delete it; the
// header only declares the class.
PrintedPages::~PrintedPages() = default;

int PrintedPages::operator()() {
  if (options_.dir.empty()) return kDosOk;
  // This print writes no page, but taking the failure clears it, so the next print is tried again.
  if (!commands_->TakeFailure().empty()) return kDeviceWriteFault;
  std::string error;
  std::error_code ec;
  if (options_.privateDir) {
    if (!MakePrivateDirectory(options_.dir, error)) {
      std::fprintf(stderr, "malerik: the printed page: %s\n", error.c_str());
      return kDeviceWriteFault;
    }
  } else {
    fs::create_directories(options_.dir, ec);
  }
  const std::vector<uint8_t> canvas = CanvasOf(m_.graphics);
  std::vector<uint8_t> png;
  fs::path page;
  if (EncodePalettePng(canvas.data(), kPictureWidth, kPictureHeight, png, error)) {
    const int first = NextPage(options_.dir);
    page = WriteNewNumbered(
        options_.dir,
        [first](int n) {
          char name[32];
          // With first 8, n = 1 gives udskrift-008.png and n = 2 gives udskrift-009.png.
          std::snprintf(name, sizeof name, "udskrift-%03d.png", first + n - 1);
          return std::string(name);
        },
        png, NewFileMode(), error);
  }
  if (page.empty()) {
    std::fprintf(stderr, "malerik: the printed page: %s\n", error.c_str());
    return kDeviceWriteFault;
  }
  if (options_.command.empty()) return kDosOk;
  commands_->Start(options_.command, page.string());
  if (!options_.wait) return kDosOk;
  commands_->Join();
  // Taken here, the failure counts against this print and not again at the next.
  return commands_->TakeFailure().empty() ? kDosOk : kDeviceWriteFault;
}

void PrintedPages::Finish(bool letRun) {
  // The grace is an upper bound, since each watcher keeps its own deadline: with a limit of 30 s,
  // a command started 10 s ago gets 20 more.
  commands_->EndAll(std::chrono::seconds(letRun ? options_.timeoutSeconds : 0));
}

bool SplitCommand(const std::string& command, std::vector<std::string>& words, std::string& error) {
#ifdef __EMSCRIPTEN__
  (void)command;
  words.clear();
  error = "a page starts no programs";
  return false;
#else
  wordexp_t w{};
  const int rc = wordexp(command.c_str(), &w, WRDE_NOCMD);
  words.clear();
  if (rc == 0) {
    for (size_t i = 0; i < w.we_wordc; ++i) words.emplace_back(w.we_wordv[i]);
    wordfree(&w);
    // A command of blanks alone splits without error into no words, and is refused below.
    if (!words.empty()) return true;
    error = "the print command '" + command + "' names no program";
    return false;
  }
  // Of the failures, only WRDE_NOSPACE can leave words allocated.
  if (rc == WRDE_NOSPACE) wordfree(&w);
  error = "the print command '" + command + "' " +
          (rc == WRDE_CMDSUB ? "asks for a command substitution, which is never run"
           : rc == WRDE_BADCHAR ? "holds | & ; < > ( ) { } or a line end unquoted: no shell runs it"
           : rc == WRDE_SYNTAX ? "has a quote that is not closed"
                               : "cannot be split into words");
  return false;
#endif
}

std::function<int()> PageHook(const std::shared_ptr<PrintedPages>& pages) {
  // The copied shared_ptr keeps the pages alive as long as the hook.
  return [pages] { return (*pages)(); };
}
