// malerik-convert: picture files to PNG and back, and sessions to time-lapses.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "files/picture_format.h"
#include "host/pictures/picture_files.h"
#include "host/pictures/png_image.h"
#include "host/scripts/timelapse.h"
#include "host/start/command_line.h"
#include "host/start/data_dir.h"
#include "host/user_files/new_file.h"
#include "host/user_files/temporary_directory.h"
#include "platform/host.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "Usage: malerik-convert INPUT OUTPUT\n"
    "       malerik-convert SESSION DRAWING.gif [--seconds N] [--fps N]\n"
    "       malerik-convert SESSION --frames DIR [--seconds N] [--fps N]\n"
    "Converts a Malerik picture (.tgn) to a 626 x 421 PNG, or a PNG to a picture.\n"
    "A PNG of any size gives its top-left 626 x 421 pixels (black where it is smaller), a\n"
    "640 x 480 screenshot its Canvas; each pixel becomes the nearest of the 16 colours.\n"
    "The file names' endings (.tgn, .png) say which way; '-' is standard input or output,\n"
    "and its format is told by the other name or, for input, by the data itself.\n"
    "An OUTPUT that is read-only or a directory is refused, never replaced.\n"
    "\n"
    "A SESSION (a recording of malerik --record, or a journal) replays headless into a\n"
    "time-lapse of its Canvas: an animated GIF in the 16 colours, a frame whenever the\n"
    "picture has changed, spread over about N seconds whatever the session's length, the\n"
    "last frame held; or numbered PNG frames at N a second, for a video tool. C: is the\n"
    "working directory, read in place; the session may open only the pictures kept beside\n"
    "it, and what it saves or prints goes nowhere.\n"
    "\n"
    "  --seconds N     how long the time-lapse takes, about (default 10)\n"
    "  --fps N         frames a second at most, 1 to 50 (default 10)\n"
    "  --frames DIR    PNG frames in DIR (made if missing) instead of a GIF\n"
    "  -h, --help      this text\n"
    "  -V, --version   the version\n"
    "  --              what follows are file names, even when they start with -\n"
    "\n"
    "Exit status: 0 when converted, 1 when not (with a message), 2 for a usage error.\n";

// Only s is lowered, in its own copy, so tail must be given in lower case: "A.TGN" then matches
// ".tgn".
bool EndsWith(std::string s, const std::string& tail) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether two names are one file: the same name, or the same file under two names.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat x {
  }, y{};
  // A name that cannot be looked up, such as an output not yet made, counts as a different file.
  // Device and inode are compared together because an inode number is unique only within one file
  // system.
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

// Returns the exit status, so that a caller can print the message and leave in one statement.
int Fail(const std::string& message) {
  std::cerr << "malerik-convert: " << message << "\n";
  return 1;
}

int Usage(const std::string& message) {
  std::cerr << "malerik-convert: " << message << "\nTry 'malerik-convert --help'.\n";
  return 2;
}

// A bar on standard error while a long session replays, when that is a terminal.
class ProgressBar {
 public:
  // Descriptor 2 is standard error; when it goes to a file or a pipe, no bar is drawn there.
  ProgressBar() : shown_(::isatty(2) == 1) {}
  ~ProgressBar() { Done(); }
  void Show(double done) {
    if (!shown_) return;
    // Expects a fraction from 0 to 1: 0.5 gives 15 of the 30 marks and 50 %. The line is redrawn
    // only when the number of marks changes, however often progress is reported.
    const int filled = int(done * 30);
    if (filled == last_) return;
    last_ = filled;
    std::fprintf(stderr, "\rmalerik-convert: [%-30s] %3d %%", std::string(size_t(filled), '#').c_str(),
                 int(done * 100));
    drawn_ = true;
  }
  // Wipes the bar's line so that other text can take its place. It may be called repeatedly, and a
  // later Show draws the bar again once the number of marks has changed.
  void Done() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

 private:
  bool shown_;
  bool drawn_ = false;
  // No real count is -1, so the first call draws even an empty bar.
  int last_ = -1;
};

// A journal or a recording replayed into a GIF, or into PNG frames in a folder.
int Timelapse(const std::string& in, const std::string& gif, const std::string& frames, TimelapseOptions o) {
  o.dataDir = FindDataDir();
  std::error_code ec;
  // With an error code the call gives an empty path on failure instead of throwing.
  o.pictures = fs::current_path(ec);
  // The two callbacks below hold a reference to the bar, so it has to outlive the replay. Its
  // destructor clears the line on the early returns.
  ProgressBar bar;
  o.progress = [&bar](double done) { bar.Show(done); };
  o.note = [&bar](const std::string& text) {
    // The bar is wiped first, or the note would be written on the end of its line.
    bar.Done();
    std::cerr << "malerik-convert: " << text << "\n";
  };
  const fs::path script = in;
  std::string error;
  if (!frames.empty()) {
    fs::create_directories(frames, ec);
    // This test decides, not the result of the creation, so a folder that already exists is
    // accepted.
    if (!fs::is_directory(frames, ec)) return Fail("cannot make the folder " + frames);
    // Frames of another run would mix with these: refused before anything is written.
    std::string first;
    for (const auto& e : fs::directory_iterator(frames, ec)) {
      const std::string name = e.path().filename().string();
      // The directory is listed in no set order; keeping the smallest name makes the message the
      // same each time.
      if (name.rfind("frame-", 0) == 0 && EndsWith(name, ".png") && (first.empty() || name < first)) {
        first = name;
      }
    }
    if (!first.empty()) {
      return Fail(frames + " holds frames of another time-lapse (" + first + "); give an empty folder");
    }
    PngFrameSink sink(frames);
    const bool made = MakeTimelapse(script, o, sink, error);
    // Cleared before the error or the summary is printed, which share standard error with it.
    bar.Done();
    if (!made) return Fail(error);
    std::cerr << "malerik-convert: " << sink.Frames() << " frames in " << frames << ", " << o.fps
              << " a second\n";
    return 0;
  }
  // Written as it is made, in place only once it is whole.
  ReplacingFile file;
  // Opened before the replay, so that an output that cannot be written is reported at once and not
  // after a long session.
  if (!file.Open(gif, error)) return Fail(error);
  GifSink sink(o.fps, [&file](const uint8_t* bytes, size_t n) { return file.Write(bytes, n); });
  // Commit runs only when the whole time-lapse was made; whichever step fails leaves its reason in
  // error.
  const bool made = MakeTimelapse(script, o, sink, error) && file.Commit(error);
  bar.Done();
  if (!made) return Fail(error);
  return 0;
}

// Parses the options, answers help and version, then picks a time-lapse or a conversion from the
// options and the names' endings. Usage errors are found before any picture is read or written.
int Main(int argc, char** argv) {
  bool help = false, version = false;
  std::string in, out, frames;
  TimelapseOptions timelapse;
  CLI::App app{"", "malerik-convert"};
  // Called without a name, this removes the library's own help option, so that -h can be a plain
  // flag answered with kUsage.
  app.set_help_flag();
  Flag(app, "-h,--help", help);
  Flag(app, "-V,--version", version);
  app.add_option("--seconds", timelapse.seconds)->check(WholeNumber(1, 3600));
  app.add_option("--fps", timelapse.fps)->check(WholeNumber(1, 50));
  app.add_option("--frames", frames)->check(NotEmpty("a folder"));
  app.add_option("INPUT", in);
  app.add_option("OUTPUT", out);
  // A nonzero result is already the exit status.
  if (int code = Parse(app, argc, argv)) return code;
  if (help) return Answer(app, kUsage);
  if (version) {
    return Answer(app,
                  "malerik-convert " MALERIK_VERSION
                  "\nCopyright (C) 2026 the Malerik team. The code is under the MIT licence; the program\n"
                  "holds a font converted from Debian's code page 865 console font, which is under the\n"
                  "GNU GPL version 2, so the program as a whole is distributed under the GPL version 2.\n"
                  "It reads the stroked fonts made from the Hershey Fonts of Dr. A. V. Hershey (U. S.\n"
                  "National Bureau of Standards), in a format originally created by James Hurt.\n"
                  "There is NO WARRANTY. See /usr/share/doc/malerik/copyright.\n");
  }
  const bool lapse = !frames.empty() || EndsWith(out, ".gif");
  if (!frames.empty() && !out.empty()) return Usage("--frames takes the place of the OUTPUT");
  if (lapse) {
    if (in.empty()) return Usage("give the SESSION to make a time-lapse of");
    // With --frames the output name is empty; no file can be looked up by an empty name, so the
    // check passes.
    if (SameFile(in, out)) return Usage("the INPUT and the OUTPUT are the same file");
    return Timelapse(in, out, frames, timelapse);
  }
  // Both options have defaults, so their values cannot show whether they were given; the count
  // does.
  if (app.count("--seconds") || app.count("--fps")) return Usage("--seconds and --fps go with a time-lapse");
  if (in.empty() || out.empty()) return Usage("give an INPUT and an OUTPUT file");
  // The output's ending decides unless it is "-", when the input's does: "a.tgn -" makes a PNG and
  // "a.png -" a picture. With "- -" neither is set and the next check refuses it.
  const bool toPng = out != "-" ? EndsWith(out, ".png") : EndsWith(in, ".tgn");
  const bool toTgn = out != "-" ? EndsWith(out, ".tgn") : EndsWith(in, ".png");
  if (!toPng && !toTgn) return Usage("the OUTPUT's name says the format: .tgn or .png");
  if (in != "-" && SameFile(in, out)) return Usage("the INPUT and the OUTPUT are the same file");
  // Standard input has no ending to test, so for it the size check below is what refuses other
  // data.
  if (toPng && in != "-" && !EndsWith(in, ".tgn")) return Usage("a PNG is made from a .tgn picture");

  std::vector<uint8_t> canvas;
  std::string error;
  if (toPng) {
    // A .tgn only: the PNG's own bytes would otherwise pass for a picture.
    std::vector<uint8_t> bytes;
    if (!ReadLimited(in, kPictureBytes, bytes, error)) return Fail(error);
    // DecodePicture takes any length and still fills a canvas, so a wrong size has to be caught
    // here.
    if (bytes.size() != kPictureBytes) {
      return Fail(in + " is no Malerik picture: a .tgn has " + std::to_string(kPictureBytes) +
                  " bytes, this " + std::to_string(bytes.size()));
    }
    canvas = DecodePicture(bytes);
    std::vector<uint8_t> png;
    // The PNG is made in memory first, so a failed encoding leaves the output untouched.
    if (!EncodePalettePng(canvas.data(), kPictureWidth, kPictureHeight, png, error)) return Fail(error);
    if (!WriteReplacing(out, png, error)) return Fail(error);
    return 0;
  }
  // The input is read and reduced to a canvas before the output is touched.
  if (!ReadPngCanvas(in, canvas, error)) return Fail(error);
  if (!WriteReplacing(out, EncodePicture(canvas), error)) return Fail(error);
  return 0;
}

// This type can be written by a signal handler and read by the code it interrupts.
volatile std::sig_atomic_t stopSignal = 0;

// Only notes the signal and asks for an end; cleaning up is left to the normal return through
// Main.
extern "C" void OnStop(int signal) {
  stopSignal = signal;
  Host::RequestEnd();
}

// Ctrl+C, SIGTERM and SIGHUP stop a time-lapse at its next poll (or its next read of a
// session that comes through a pipe), and what it made is removed on the way out; without
// SA_RESTART a read that waits is ended too.
void InstallStopHandlers() {
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &stop, nullptr);
  // A write to a closed pipe then fails with an error that can be reported, instead of ending the
  // process before its cleanup.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  InstallStopHandlers();
  // Stays 1, a failed conversion, when an exception leaves Main.
  int code = 1;
  try {
    code = Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "malerik-convert: " << e.what() << "\n";
  }
  if (stopSignal) {
    // Everything made is gone by now: the signal's own end, as the shell expects.
    std::signal(stopSignal, SIG_DFL);
    // With the default action restored, this ends the process instead of calling OnStop again.
    // After Ctrl+C a shell reports 130, which is 128 + 2.
    std::raise(stopSignal);
  }
  return code;
}
