#include "host/headless/headless_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/picture_files.h"
#include "host/png_image.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

HeadlessHost::HeadlessHost(std::vector<ScriptLine> lines, std::string scriptName)
    : HeadlessHost(ServeLines(std::move(lines)), std::move(scriptName)) {}

HeadlessHost::HeadlessHost(std::function<std::optional<ScriptLine>()> next, std::string scriptName)
    : next_(std::move(next)), scriptName_(std::move(scriptName)) {}

bool HeadlessHost::LineLeft() {
  if (!pending_ && !ended_) {
    try {
      pending_ = next_();
    } catch (const ScriptError& e) {
      // A bad line found as the run reaches it: named as before the run, status 2.
      std::fprintf(stderr, "%s:%d: %s\n", scriptName_.c_str(), e.lineNumber, e.message.c_str());
      throw ProgramEnd{2};
    }
    ended_ = !pending_;
  }
  return pending_.has_value();
}

void HeadlessHost::ConsoleLine(const std::string& line) {
  console.push_back(line);
  if (echoConsole) Host::ConsoleLine(line);
}

void HeadlessHost::BeforePoll(PollKind kind) {
  if (EndRequested()) throw ProgramEnd{0};
  ++polls;
  if (waiting_ == 0 && !LineLeft()) throw ProgramEnd{3};
  while (waiting_ == 0 && LineLeft()) {
    ScriptLine l = std::move(*pending_);
    pending_.reset();
    if (l.kind == ScriptLine::Wait) {
      waiting_ = l.count;
    } else {
      Apply(l);
    }
  }
  if (waiting_ > 0) --waiting_;
  net_->AtPoll(kind, *machine_);
}

void HeadlessHost::Apply(const ScriptLine& l) {
  Machine& m = *machine_;
  switch (l.kind) {
    case ScriptLine::Move:
      m.mouse.HostMove(l.x, l.y);
      break;
    case ScriptLine::Press:
      m.mouse.HostButton(l.button, true);
      break;
    case ScriptLine::Release:
      m.mouse.HostButton(l.button, false);
      break;
    case ScriptLine::Key:
      for (char c : l.bytes) m.keyboard.Type(uint8_t(c));
      break;
    case ScriptLine::Break:
      m.keyboard.Break();
      break;
    case ScriptLine::Dump:
    case ScriptLine::Shot: {
      std::string error;
      bool ok = l.kind == ScriptLine::Dump ? WriteDump(l.path, m.graphics.Pixels(), error)
                                           : WritePalettePng(l.path, m.graphics.Pixels(), Graphics::kWidth,
                                                             Graphics::kHeight, error);
      if (!ok) {
        std::fprintf(stderr, "%s:%d: %s\n", scriptName_.c_str(), l.lineNumber, error.c_str());
        throw ProgramEnd{2};
      }
      break;
    }
    case ScriptLine::Undo:
      net_->Request({HostAction::Kind::Undo, {}, {}});
      break;
    case ScriptLine::Redo:
      net_->Request({HostAction::Kind::Redo, {}, {}});
      break;
    case ScriptLine::Open: {
      // A name relative to the script's own directory, so that a recording and the pictures
      // kept beside it replay from anywhere.
      fs::path p(l.path);
      if (p.is_relative() && scriptName_ != "-") p = fs::path(scriptName_).parent_path() / p;
      HostAction a{HostAction::Kind::Open, {}, p.string()};
      std::string error;
      if (!ReadPictureFile(p.string(), a.canvas, error)) {
        std::fprintf(stderr, "%s:%d: %s\n", scriptName_.c_str(), l.lineNumber, error.c_str());
        throw ProgramEnd{2};
      }
      net_->Request(std::move(a));
      break;
    }
    case ScriptLine::Wait:
      break;
  }
}

bool WriteDump(const std::string& path, const uint8_t* pixels, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t n = size_t(Graphics::kWidth) * Graphics::kHeight;
  bool ok = std::fwrite(pixels, 1, n, f) == n;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}
