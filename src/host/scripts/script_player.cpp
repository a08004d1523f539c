/*
 * Applies script lines to the machine's mouse and keyboard, writes dumps and shots, and hands
 * undo, redo and open on as requests. BeforePoll takes lines through LineLeft, which reads one
 * ahead into pending_, and passes them to Apply until a wait holds it up. Errors that end the run
 * are printed with script name and line number and thrown as ProgramEnd with status 2.
 */
#include "host/scripts/script_player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "files/picture_format.h"
#include "host/pictures/picture_files.h"
#include "host/pictures/png_image.h"
#include "host/user_files/new_file.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace {

// A copy the session at `script` kept beside itself, read without following a link; false
// with why not.
bool ReadKeptCopy(const fs::path& script, const std::string& name, std::vector<uint8_t>& canvas,
                  std::string& why) {
  const std::string own = script.filename().string() + ".open-",
                    safe = KeptCopyPrefix(script.filename().string());
  // Only a bare name is taken, with no directory, ending in .tgn and starting with the script's
  // own name or its KeptCopyPrefix form.
  const bool named = name.find('/') == std::string::npos && name.size() > 4 &&
                     name.compare(name.size() - 4, 4, ".tgn") == 0 &&
                     (name.rfind(own, 0) == 0 || name.rfind(safe, 0) == 0);
  if (!named) {
    why = name + " is no picture this session kept beside " + script.filename().string();
    return false;
  }
  const fs::path path = script.parent_path() / name;
  // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps a named pipe without a writer
  // from hanging the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = path.string() + (errno == ELOOP ? " is a link" : std::string(": ") + std::strerror(errno));
    return false;
  }
  struct stat st {};
  std::vector<uint8_t> bytes(kPictureBytes);
  // Asked of the open descriptor, not the path, so the file checked is the one read even if the
  // name changes hands in between.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == kPictureBytes;
  if (!ok) {
    why = path.string() + (S_ISREG(st.st_mode)
                               ? " is not a whole picture (" + std::to_string(st.st_size) + " bytes)"
                               : std::string(" is not a regular file"));
  }
  size_t got = 0;
  // One read may give fewer bytes than asked, so it goes on until the picture is full. A signal's
  // interruption is retried; an early end is an error.
  while (ok && got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = "cannot read " + path.string();
      ok = false;
    } else {
      got += size_t(n);
    }
  }
  ::close(fd);
  // On failure the caller's canvas stays untouched.
  if (ok) canvas = DecodePicture(bytes);
  return ok;
}

}  // namespace

// Works byte by byte: "my day.txt" gives "my_day.txt.open-". The cast is needed because isalnum is
// undefined for negative chars.
std::string KeptCopyPrefix(const std::string& scriptFileName) {
  std::string safe = scriptFileName;
  for (char& c : safe) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  }
  return safe + ".open-";
}

ScriptPlayer::ScriptPlayer(std::function<std::optional<ScriptLine>()> next, std::string scriptName)
    : next_(std::move(next)), scriptName_(std::move(scriptName)) {}

bool ScriptPlayer::LineLeft() {
  if (!pending_ && !ended_) {
    try {
      pending_ = next_();
    } catch (const ScriptError& e) {
      // A bad line found as the run reaches it: named as before the run, status 2.
      std::fprintf(stderr, "%s:%d: %s\n", scriptName_.c_str(), e.lineNumber, e.message.c_str());
      throw ProgramEnd{2};
    }
    // Once next_ has given nothing it is not called again.
    ended_ = !pending_;
  }
  return pending_.has_value();
}

bool ScriptPlayer::BeforePoll(Machine& m, HostActions& actions) {
  // The end shows only at the poll after the last lines: those still get a poll of their own.
  if (waiting_ == 0 && !LineLeft()) return false;
  while (waiting_ == 0 && LineLeft()) {
    ScriptLine l = std::move(*pending_);
    // Moving from the optional leaves it holding a value, so without the reset LineLeft would
    // offer the same line again.
    pending_.reset();
    if (l.kind == ScriptLine::Wait) {
      waiting_ = l.count;
    } else {
      Apply(l, m, actions);
    }
  }
  // The poll about to be made counts towards the wait. For "press left", "wait 2", "release left"
  // the press comes before poll 1 and the release before poll 3. "wait 0" holds nothing up.
  if (waiting_ > 0) --waiting_;
  return true;
}

void ScriptPlayer::Apply(const ScriptLine& l, Machine& m, HostActions& actions) {
  auto fail = [&](const std::string& error) {
    std::fprintf(stderr, "%s:%d: %s\n", scriptName_.c_str(), l.lineNumber, error.c_str());
    throw ProgramEnd{2};
  };
  // A case that breaks goes on to onApplied below; one that returns or throws is not reported
  // there.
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
      if (!ok) fail(error);
      return;
    }
    case ScriptLine::Undo:
      actions.Request({HostAction::Kind::Undo, {}, {}});
      break;
    case ScriptLine::Redo:
      actions.Request({HostAction::Kind::Redo, {}, {}});
      break;
    case ScriptLine::Close:
      // As the window's close box: the program's exit step runs, and the status is 0.
      throw ProgramEnd{0};
    case ScriptLine::Open: {
      if (keptCopiesOnly) {
        HostAction a{HostAction::Kind::Open, {}, l.path, false};
        std::string why;
        if (!ReadKeptCopy(fs::path(scriptName_), l.path, a.canvas, why)) {
          // Returns without onApplied, so an open that was passed over is not reported as applied.
          if (note) note(scriptName_ + ":" + std::to_string(l.lineNumber) + ": " + why + "; passed over");
          return;
        }
        actions.Request(std::move(a));
        break;
      }
      // A name relative to the script's own directory, so that a recording and the pictures
      // kept beside it replay from anywhere.
      fs::path p(l.path);
      // "runs/a.txt" with "open b.tgn" reads "runs/b.tgn". A script named "-" has no directory, so
      // its names stay relative to the working directory.
      if (p.is_relative() && scriptName_ != "-") p = fs::path(scriptName_).parent_path() / p;
      HostAction a{HostAction::Kind::Open, {}, p.string()};
      // A copy a recording kept of a pasted picture (or of one opened) is no file of the user's.
      a.fromFile = p.filename().string().find(".open-") == std::string::npos;
      std::string error;
      // A picture that cannot be read ends the run here, unlike under keptCopiesOnly.
      if (!ReadPictureFile(p.string(), a.canvas, error)) fail(error);
      actions.Request(std::move(a));
      break;
    }
    case ScriptLine::Wait:
      return;
  }
  if (onApplied) onApplied(l);
}

bool WriteDump(const std::string& path, const uint8_t* pixels, std::string& error) {
  // pixels must hold the full screen, one byte a pixel, row after row.
  const uint8_t* end = pixels + size_t(Graphics::kWidth) * Graphics::kHeight;
  return WriteReplacing(path, {pixels, end}, error);
}
