// The emulated PC's command line: which host shows the program, how DOS drives map to host
// directories, where the printer port writes. The program itself takes no arguments.
#include <CLI/CLI.hpp>
#include <cctype>
#include <iostream>
#include <string>

#include "host/start/command_line.h"
#include "host/start/start.h"
#include "host/user_files/printed_pages.h"

namespace {

// Main switches the parser's own help off and prints this text instead, so a new option, default
// or range set there reaches the user only when it is also written here.
const char kUsage[] =
    "Usage: malerik [OPTION]... [PICTURE]\n"
    "Malerik, a mouse-driven paint program (640 x 480, 16 colours).\n"
    "\n"
    "  --scale N           window scale, a whole number (default: the largest that fits)\n"
    "  --fullscreen        start full screen; Alt+Enter switches between window and full screen\n"
    "  --drive X=DIR       map DOS drive X: to the host directory DIR (may be repeated);\n"
    "                      C: is the folder of the .tgn PICTURE named, else with --desktop\n"
    "                      the pictures directory, else the working directory; D: the data\n"
    "                      directory\n"
    "  --printer PATH      file that receives what the program prints on LPT1 (default:\n"
    "                      lpt1.txt in the working directory, with --desktop in the state\n"
    "                      directory; appended to)\n"
    "  --print-pages DIR   every print also writes the printed Canvas as DIR/udskrift-NNN.png\n"
    "  --print-command CMD every printed page is handed to CMD, e.g. lp; CMD is split into\n"
    "                      words as a shell would (quotes, $HOME) but no shell runs it;\n"
    "                      without --print-pages the pages are kept in the state directory\n"
    "  --print-timeout S   a print command still running after S seconds (default 30) is\n"
    "                      ended and counts as a printer fault\n"
    "  --desktop           as from the desktop's menu: C: is the pictures directory, printed\n"
    "                      pages go to its Malerik-udskrifter\n"
    "  --headless --script FILE\n"
    "                      no window; all input from the event script FILE (- reads stdin)\n"
    "  --record FILE       with a window: write the session's input as an event script\n"
    "  --resume[=N|ID]     replay a session's journal and go on from where it ended: the\n"
    "                      last changed, number N of --sessions, or the session ID\n"
    "  --sessions          list the sessions --resume can bring back, the last changed first\n"
    "  -h, --help          this text\n"
    "  -V, --version       the version\n"
    "  --                  what follows is the PICTURE, even when it starts with -\n"
    "\n"
    "PICTURE, a .tgn or a PNG, is shown on the Canvas after the title screen. In the window,\n"
    "Ctrl+Z undoes the last change of the picture, Ctrl+Y (or Ctrl+Shift+Z) redoes it,\n"
    "Ctrl+Shift+C copies the Canvas to the clipboard and Ctrl+Shift+V pastes a picture from\n"
    "it, and Print Screen saves the screen as a PNG in the pictures directory. Every session\n"
    "is kept as a journal in $XDG_STATE_HOME/malerik (~/.local/state/malerik): the newest ten\n"
    "whose drawing was not saved stay until they are resumed.\n"
    "\n"
    "Exit status: 0 after (Slut) or closing the window, 1 when graphics fail to start,\n"
    "255 after Ctrl-Break (Ctrl+Pause or Ctrl+Alt+B), 2 for a usage or script error,\n"
    "3 when a headless script runs out while the program still runs.\n";

// MALERIK_VERSION has to be a macro that expands to a string literal, as the compiler joins it to
// the text before and after it.
const char kVersion[] =
    "malerik " MALERIK_VERSION
    "\n"
    "Copyright (C) 2026 the Malerik team. The code is under the MIT licence; the program holds\n"
    "a font converted from Debian's code page 865 console font, which is under the GNU GPL\n"
    "version 2, so the program as a whole is distributed under the GPL version 2. Its stroked\n"
    "fonts are the Hershey Fonts, originally created by Dr. A. V. Hershey at the U. S. National\n"
    "Bureau of Standards, in a format originally created by James Hurt, Cognition, Inc.\n"
    "There is NO WARRANTY. See /usr/share/doc/malerik/copyright.\n";

}  // namespace

namespace {

// Binds each option to a field of StartOptions or to a local, lets Parse fill them, and only then
// acts on them. The value returned becomes the exit status of the process.
int Main(int argc, char** argv) {
  StartOptions o;
  bool help = false, version = false;
  CLI::App app{"", "malerik"};
  // Called without a name, this removes the help flag CLI11 adds by itself. Without it the next
  // line would register -h and --help a second time, which CLI11 refuses with an exception.
  app.set_help_flag();
  Flag(app, "-h,--help", help);
  Flag(app, "-V,--version", version);
  app.add_option("--scale", o.scale)->check(WholeNumber(1, 16));
  Flag(app, "--fullscreen", o.fullscreen);
  // One value for each --drive: in "--drive D=/data bird.tgn" the second word must stay the
  // PICTURE and not be taken as another mapping.
  app.add_option("--drive", o.drives)->check(DriveMapping())->allow_extra_args(false);
  app.add_option("--printer", o.printer)->check(NotEmpty("a path"));
  app.add_option("--print-pages", o.pages.dir)->check(NotEmpty("a directory"));
  app.add_option("--print-command", o.pages.command)
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            // A trial split, so that a malformed command is refused at start and not at the first
            // print. The words are dropped here, and an empty string tells CLI11 the value is
            // good.
            std::vector<std::string> words;
            std::string error;
            // Keeps what follows the first quote and space of the message, as CLI11 names the
            // option itself: "'lp' is wrong" would become "is wrong". The wording of
            // SplitCommand's errors must keep that pair.
            return SplitCommand(v, words, error) ? "" : error.substr(error.find("' ") + 2);
          },
          "CMD"));
  app.add_option("--print-timeout", o.pages.timeoutSeconds)->check(WholeNumber(1, 86400));
  Flag(app, "--desktop", o.desktop);
  Flag(app, "--headless", o.headless);
  app.add_option("--script", o.script)->check(NotEmpty("a file"));
  app.add_option("--record", o.record)->check(NotEmpty("a file"));
  // A flag with an optional value: bare --resume stores "last" and --resume=2 stores "2". The
  // value needs the equals sign, so in "--resume bird.tgn" the second word is still the PICTURE.
  // When the flag is repeated, the last one counts.
  auto* resume =
      app.add_flag("--resume{last}", o.resumeWhich)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  Flag(app, "--sessions", o.sessions);
  app.add_option("PICTURE", o.picture);
  // Any status but 0 ends the program here, before help or version is looked at. When both of
  // those are given, help wins.
  if (int code = Parse(app, argc, argv)) return code;
  if (help || version) return Answer(app, help ? kUsage : kVersion);
  // Taken from the count, because the next line empties the value for "last" and an empty value
  // alone could not tell a bare --resume from none.
  o.resume = resume->count() > 0;
  if (o.resumeWhich == "last") o.resumeWhich.clear();
  return StartMalerik(o);
}

}  // namespace

// Turns an exception that leaves Main into one line on the error output and status 1, which the
// usage text also gives for graphics that fail to start.
int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "malerik: " << e.what() << "\n";
    return 1;
  }
}
