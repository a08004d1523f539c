// The run-time: program end with an exit code, the exit chain and the error report.
#pragma once

#include <string>
#include <vector>

// Thrown to end the program; it unwinds to the entry, which runs the exit chain.
struct ProgramEnd {
  int code;
};

class Runtime {
 public:
  using ExitProc = void (*)();

  // Registers a procedure that runs once at every program end, last registered first.
  void AddExitProc(ExitProc proc) { exitProcs_.push_back(proc); }

  // Runs the exit chain once; later calls do nothing.
  void RunExitChain();

  [[noreturn]] static void Halt(int code) { throw ProgramEnd{code}; }

 private:
  std::vector<ExitProc> exitProcs_;
};

// The run-time's conversion of a text to an integer: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits, and nothing after them. False on any other
// text, an empty one included.
bool Val(const std::string& text, long& value);
