// The headless host: all input comes from an event script, counted in polls, with no clock.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "host/safety_net.h"
#include "platform/host.h"

class HeadlessHost : public Host {
 public:
  HeadlessHost(std::vector<ScriptLine> lines, std::string scriptName);
  // Lines as the run needs them: nothing when the script has ended.
  HeadlessHost(std::function<std::optional<ScriptLine>()> next, std::string scriptName);

  bool OpenDisplay() override { return displayAvailable; }
  void BeforePoll(PollKind kind) override;
  void ConsoleLine(const std::string& line) override;

  // Tests: whether InitGraph finds a screen, and what reached the text screen.
  bool displayAvailable = true;
  std::vector<std::string> console;
  bool echoConsole = true;
  long long polls = 0;

  // Undo, redo and pictures opened, as in the window.
  SafetyNet& Net() { return *net_; }
  // Keeps them in another's (the window's, while it replays a journal).
  void UseNet(SafetyNet* net) { net_ = net; }

 private:
  void Apply(const ScriptLine& l);
  bool LineLeft();

  std::function<std::optional<ScriptLine>()> next_;
  std::optional<ScriptLine> pending_;
  bool ended_ = false;
  std::string scriptName_;
  SafetyNet ownNet_;
  SafetyNet* net_ = &ownNet_;
  long long waiting_ = 0;
};

// Writes the screen as 307,200 colour indices; false with a message.
bool WriteDump(const std::string& path, const uint8_t* pixels, std::string& error);
