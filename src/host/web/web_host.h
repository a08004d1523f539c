// The page host: the screen in a canvas, the mouse, the pen, touch and the keyboard from the
// browser's events. The program's loops run as they are; at each poll this host may yield
// to the browser (through Asyncify) and sleeps while nothing happens. Only this directory
// touches Emscripten.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/display/frames.h"
#include "host/display/pacing.h"
#include "host/display/page_fit.h"
#include "host/input/input_scheduler.h"
#include "host/session/session.h"
#include "platform/host.h"

// Where the page keeps what lasts: C: and the printer's files, stored in the browser by the
// page, and the journals of its sessions.
// (The page stores what is under kPageStore in the browser.)
inline const char* const kPageStore = "/persist";
inline const char* const kPageDriveC = "/persist/c";
inline const char* const kPagePrinterDir = "/persist/printer";
inline const char* const kPageJournalDir = "/journal";

// Tells the page the program has ended (it shows the ended screen, or hands a script's
// results to the test).
void PageEnded(int code);

class WebHost : public Host {
 public:
  explicit WebHost(Session& session);
  ~WebHost() override;

  bool OpenDisplay() override;
  void BeforePoll(PollKind kind) override;
  void ScreenChanged() override;
  void GlyphDrawn() override;
  void PointerPlaced(int x, int y) override;

  // From the page, at any time, also while the program waits.
  void Push(InputEvent e);
  // The area the screen stands in, in CSS pixels, and the device pixels of one.
  void Layout(double width, double height, double pixelRatio);
  // The pointer at a place of that area, in CSS pixels; or moved by a distance while the
  // page holds the pointer (pointer lock).
  void PointerAt(double x, double y);
  void PointerBy(double dx, double dy);
  // The pointer moved by screen pixels: the page's keyboard pointer.
  void PointerStep(int dx, int dy);
  // A button at the pointer's place.
  void Button(bool down, int button);
  // A picture from the clipboard onto the Canvas at the next quiet poll.
  void Paste(std::vector<uint8_t> canvas);
  // Two fingers on the picture (see Session::UndoTap).
  void UndoTap(size_t steps, bool oneMore);
  // Whether the printer's output changed since the last call, so that the page stores it.
  // (A saved picture is stored as it is saved: its flush to the disk waits for the page.)
  bool TakeFilesChanged();
  void Printed() { printed_ = true; }

  static WebHost* Instance() { return instance_; }
  // The number of the program's last poll.
  long long LastPoll() const { return input_.Polls(); }

 private:
  using Clock = std::chrono::steady_clock;

  void Deliver(const InputEvent& e);
  void Snapshot();
  void PresentIfDue(bool atPoll);
  void Present();
  // Gives the browser its turn for at most `wait`; input ends it early.
  void Yield(Clock::duration wait);

  static inline WebHost* instance_ = nullptr;
  Session& session_;
  bool open_ = false;
  PageFit fit_;
  double pointerX_ = 0, pointerY_ = 0;  // screen pixels, while the pointer is held
  Pacing pacing_;
  bool forceShow_ = true;
  Frames frames_;
  std::vector<uint8_t> rgba_;
  Clock::time_point lastYield_{};
  InputScheduler input_;
  bool printed_ = false;
  int history_ = -1;  // what the page was last told it can undo and redo
};
