// An event script of any text: the parser, then the program driven by whatever it accepts.
// The run may end by "(Slut)" (0), Ctrl-Break (255) or the script running out (3); nothing
// else is allowed, and nothing may crash.
#include <cstdlib>

#include "fuzz_support.h"
#include "host/scripts/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptLine> lines;
  if (ParseScript(text, lines)) return 0;
  long long polls = 0;
  for (const ScriptLine& l : lines) {
    // Dumps and shots would write where the script says, and open reads a host file (a
    // missing one is a script error, 2); the parser has taken them already.
    if (l.kind == ScriptLine::Dump || l.kind == ScriptLine::Shot || l.kind == ScriptLine::Open) return 0;
    if (l.kind == ScriptLine::Wait) polls += l.count;
  }
  if (polls > 200000) return 0;
  int code = RunProgram(text, FreshScratchDir());
  if (code != 0 && code != 3 && code != 255) std::abort();
  return 0;
}
