// Event script lines: what each parses to, and what is refused with which message.
#include "host/scripts/script.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "harness.h"

namespace {

// A parsed line in words, or "error: message".
std::string Parsed(const std::string& raw) {
  std::optional<ScriptLine> l;
  if (auto err = ParseScriptLine(raw, 7, l)) return "error: " + err->message;
  if (!l) return "nothing";
  switch (l->kind) {
    case ScriptLine::Move:
      return "move " + std::to_string(l->x) + " " + std::to_string(l->y);
    case ScriptLine::Press:
      return "press " + std::to_string(l->button);
    case ScriptLine::Release:
      return "release " + std::to_string(l->button);
    case ScriptLine::Wait:
      return "wait " + std::to_string(l->count);
    case ScriptLine::Key: {
      std::string s = "codes";
      for (unsigned char c : l->bytes) s.append(" ").append(std::to_string(c));
      return s;
    }
    case ScriptLine::Break:
      return "break";
    case ScriptLine::Dump:
      return "dump [" + l->path + "]";
    case ScriptLine::Undo:
      return "undo";
    case ScriptLine::Redo:
      return "redo";
    case ScriptLine::Open:
      return "open [" + l->path + "]";
    case ScriptLine::Shot:
      return "shot [" + l->path + "]";
    case ScriptLine::Close:
      return "close";
  }
  return "?";
}

TEST(ScriptLines, ParseOrSayWhatIsWrong) {
  struct Case {
    std::string raw, parsed;
  };
  const Case kCases[] = {
      {"move 10 20", "move 10 20"},
      {"  move\t-5 700  # a comment", "move -5 700"},
      {"move 10 20\r", "move 10 20"},  // a line of a file with CRLF ends
      {"wait 3\r", "wait 3"},
      {"type ab\r", "codes 97 98"},
      {"", "nothing"},
      {"# move 1 2", "nothing"},
      {"close", "close"},
      {"close now", "error: close takes nothing"},
      {"press left", "press 0"},
      {"release middle", "release 2"},
      {"key 0 59", "codes 0 59"},
      {"type æøå ÆØÅ # kept", "codes 145 155 134 32 146 157 143 32 35 32 107 101 112 116"},
      {"dump  out file.bin ", "dump [out file.bin]"},
      {"break", "break"},
      {"undo", "undo"},
      {"redo  # again", "redo"},
      {"open pictures/hus.png", "open [pictures/hus.png]"},
      {"undo 2", "error: undo takes nothing"},
      {"move 1", "error: move takes two whole numbers: move X Y"},
      {std::string("move 1\0junk 2", 13), "error: the line holds a NUL byte"},
      {std::string("key 65\0", 7), "error: the line holds a NUL byte"},
      {"type \xC1\x81", "error: type: a character has no code page 865 code"},  // overlong "A"
      {"type \xC0\x8D", "error: type: a character has no code page 865 code"},  // overlong Enter
      {"type \xE0\x80\xC1", "error: type: a character has no code page 865 code"},
      {"type \xED\xA0\x80", "error: type: a character has no code page 865 code"},  // a surrogate
      {"type €", "error: type: a character has no code page 865 code"},
      {"press sideways", "error: press takes left, right or middle"},
      {"wait -1", "error: wait takes a number of polls, 0 or more"},
      {"key 256", "error: key: '256' is not a code 0..255"},
      {"jump 1", "error: unknown command 'jump'"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Parsed(c.raw), c.parsed) << "line: " << c.raw;
}

}  // namespace

namespace {

// Runs a bash script in a fresh directory; its exit status, with what it wrote to out.txt.
int Bash(const std::string& body, std::string* out = nullptr) {
  fs::path dir = TempDir();
  std::ofstream(dir / "t.sh") << "cd '" << dir.string() << "'\nM='" << MALERIK_BUILD_DIR << "/malerik'\n"
                              << body;
  int rc = std::system(
      ("bash '" + (dir / "t.sh").string() + "' >'" + (dir / "out.txt").string() + "' 2>&1").c_str());
  if (out) {
    std::ifstream in(dir / "out.txt");
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A script is read once, as the run goes: from a pipe, a FIFO and standard input alike.
TEST(Scripts, PipesFifosAndEndlessInput) {
  std::string out;
  EXPECT_EQ(Bash("\"$M\" --headless --script <(printf 'wait 5\\n')\n"), 3) << "process substitution";
  EXPECT_EQ(Bash("mkfifo s; printf 'wait 5\\n' >s &\ntimeout 10 \"$M\" --headless --script s\n"), 3)
      << "a FIFO";
  std::string said;
  EXPECT_EQ(Bash("mkdir d; \"$M\" --headless --script d\n", &said), 2) << "a directory";
  EXPECT_NE(said.find("the script d is a directory"), std::string::npos) << said;
  // Endless, on standard input: it starts at once and stays small; SIGTERM ends it with 0.
  // (The id of a pipeline started in the background is its last command's: the program's.)
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's shadow memory and quarantine make the resident size mean nothing.
  const std::string smallKb = "1000000000";
#else
  const std::string smallKb = "65536";
#endif
  EXPECT_EQ(Bash("yes 'wait 1' | \"$M\" --headless --script - & p=$!\nsleep 1.5\n"
                 "rss=$(awk '/VmRSS/ {print $2}' /proc/$p/status); echo rss=$rss\n"
                 "kill -TERM $p; wait $p; s=$?; [ \"$rss\" -lt " +
                     smallKb + " ] || exit 9; exit $s\n",
                 &out),
            0)
      << out;
  // No line ends at all: a script error after one long line, not gigabytes first.
  EXPECT_EQ(Bash("timeout 10 \"$M\" --headless --script /dev/zero\n", &out), 2);
  EXPECT_NE(out.find("/dev/zero:1: the line is longer than 65536 bytes"), std::string::npos) << out;
  // A bad line found in the middle of a run still names its line.
  EXPECT_EQ(Bash("printf 'wait 20\\nwait 3\\njump 1\\n' | \"$M\" --headless --script -\n", &out), 2);
  EXPECT_NE(out.find("-:3: unknown command 'jump'"), std::string::npos) << out;
}

}  // namespace
