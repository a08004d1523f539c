// The narrow interface between the emulated PC and whatever shows it: a window or a script.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

class Machine;

class Host {
 public:
  virtual ~Host() = default;

  // Called once the machine exists; input is delivered to it from here on.
  virtual void Attach(Machine& machine) { machine_ = &machine; }

  // Graphics start: true when the screen can be shown.
  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() {}

  // Called before each poll of the mouse or the keyboard. It delivers input to the machine
  // and may end the run (by throwing ProgramEnd) when the input is used up. A mouse poll
  // says, where the caller tells, which of the driver's answers it keeps: x, y or the
  // buttons. (The program reads x and y in polls of their own; a move that came between
  // them would pair the new y with the old x.)
  enum class PollKind { Mouse, MouseX, MouseY, MouseButtons, Keyboard };
  static bool IsMouse(PollKind kind) { return kind != PollKind::Keyboard; }
  virtual void BeforePoll(PollKind kind) = 0;

  // The screen's pixels changed.
  virtual void ScreenChanged() {}

  // One glyph of text was drawn; a window paces text output like the original PC.
  virtual void GlyphDrawn() {}

  // The driver placed the pointer; a window moves the system's pointer along.
  virtual void PointerPlaced(int /*x*/, int /*y*/) {}

  // A line of text on the text screen (console output of the program or the run-time).
  virtual void ConsoleLine(const std::string& line);

  // Asked from outside to end (SIGTERM, SIGHUP): safe to call from a signal handler. The run
  // ends at the next poll as a close of the window does, so a save under way completes.
  static void RequestEnd();
  static bool EndRequested() { return endRequested_ != 0; }
  // A file descriptor RequestEnd writes a byte to, so that a host waiting for input wakes.
  static void WakeOnEnd(int fd) { wakeFd_ = fd; }

 protected:
  Machine* machine_ = nullptr;

 private:
  static inline volatile std::sig_atomic_t endRequested_ = 0;
  static inline volatile int wakeFd_ = -1;
};
