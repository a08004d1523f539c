#include "host/scripts/timelapse.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "files/picture_format.h"
#include "host/display/frames.h"
#include "host/pictures/canvas.h"
#include "host/pictures/gif_writer.h"
#include "host/pictures/png_image.h"
#include "host/scripts/script_host.h"
#include "host/undo/picture_history.h"
#include "host/user_files/new_file.h"
#include "host/user_files/temporary_directory.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "screen/geometry.h"
#include "shell/program.h"

namespace fs = std::filesystem;

namespace {

// Whether the program has left its title screen, told by its polls: the drawing starts when
// the program first reads the pointer's x for itself (the title screen reads it only after a
// look at the buttons, as a click on its OK).
class TitleWatch {
 public:
  bool Drawing(Host::PollKind kind) {
    drawing_ = drawing_ || (kind == Host::PollKind::MouseX && last_ != Host::PollKind::MouseButtons);
    last_ = kind;
    return drawing_;
  }

 private:
  Host::PollKind last_ = Host::PollKind::Keyboard;
  bool drawing_ = false;
};

// Whether the Canvas differs from what it was at the last look: what stays on it, not what
// is drawn and removed again between two polls (a rubber band).
class CanvasWatch {
 public:
  bool Changed(const Graphics& g) {
    const uint64_t now = g.ChangeCount();
    if (now == seen_) return false;
    bool changed = false;
    g.ForRowsWrittenSince(seen_, kCanvasTop, kCanvasBottom, [&](int y) {
      const uint8_t* row = g.Pixels() + size_t(y) * Graphics::kWidth + kCanvasLeft;
      uint8_t* known = &known_[size_t(y - kCanvasTop) * kPictureWidth];
      if (std::memcmp(row, known, kPictureWidth) == 0) return;
      std::memcpy(known, row, kPictureWidth);
      changed = true;
    });
    seen_ = now;
    return changed;
  }

 private:
  uint64_t seen_ = 0;
  std::vector<uint8_t> known_ = std::vector<uint8_t>(kPictureWords, 0);
};

// The looks at which the first pass saw the Canvas change, kept as the gaps between them
// (a byte or two each) in a private file: a long session's list in memory would cost more
// than the frames the time-lapse keeps.
class ChangeLog {
 public:
  void Add(uint64_t at) {
    ++count_;
    if (!ok_) return;
    if (!file_.is_open()) {
      ok_ = !dir_.Path().empty();
      if (ok_) file_.open(dir_.Path() / "changes", std::ios::out | std::ios::binary);
      ok_ = ok_ && file_.good();
      if (!ok_) return;
    }
    for (uint64_t gap = at - last_; ok_; gap >>= 7) {
      file_.put(char(gap < 0x80 ? gap : (gap & 0x7F) | 0x80));
      ++bytes_;
      if (gap < 0x80) break;
    }
    last_ = at;
    ok_ = file_.good() && bytes_ <= kMaxBytes;
  }
  // Whether the list was kept whole (or is empty); it is then read from its start.
  bool StartReading() {
    last_ = 0;
    if (!file_.is_open()) return ok_;
    file_.close();
    ok_ = ok_ && !file_.fail();
    if (ok_) file_.open(dir_.Path() / "changes", std::ios::in | std::ios::binary);
    ok_ = ok_ && file_.good();
    return ok_;
  }
  uint64_t Count() const { return count_; }
  // The next change's look, or nothing after the last.
  std::optional<uint64_t> Next() {
    if (read_ == count_) return std::nullopt;
    uint64_t gap = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const int c = file_.get();
      if (c < 0) return std::nullopt;
      gap |= uint64_t(c & 0x7F) << shift;
      if (c < 0x80) break;
    }
    ++read_;
    last_ += gap;
    return last_;
  }

 private:
  // (A session that long is compared again rather than kept on the disk without end.)
  static constexpr uint64_t kMaxBytes = 64ull << 20;
  TemporaryDirectory dir_{"malerik-changes"};
  std::fstream file_;
  bool ok_ = true;
  uint64_t last_ = 0, count_ = 0, read_ = 0, bytes_ = 0;
};

struct Pass {
  fs::path script;   // what is read: the session, or the private copy of one read once
  std::string name;  // the session as the user named it
  const TimelapseOptions& options;
  std::string& error;
  double from = 0, to = 1;  // of the progress
  long long polls = 0;      // known from the first pass, for the second's progress
};

// One replay of the script; look() sees the machine before each poll of the drawing. The
// Canvas as the run left it, or nothing with a message.
std::optional<std::vector<uint8_t>> Replay(Pass& pass, const std::function<void(const Machine&)>& look,
                                           long long& polls) {
  // What the session saves and prints goes here, and is thrown away.
  TemporaryDirectory scratch("malerik-timelapse");
  if (scratch.Path().empty()) {
    pass.error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return std::nullopt;
  }
  auto file = std::make_unique<std::ifstream>(pass.script, std::ios::binary);
  if (!*file) {
    pass.error = "cannot read " + pass.script.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::ifstream* in = file.get();
  std::error_code ec;
  const auto size = fs::file_size(pass.script, ec);
  const std::string name = pass.name;
  bool noted = pass.polls > 0;  // the first pass says it
  auto note = [&](const std::string& text) {
    if (!noted && pass.options.note) pass.options.note(text);
  };
  auto cut = [&](int line, const std::string&) {
    note(name + ":" + std::to_string(line) +
         ": the last line was cut off when the session ended; made up to the line before");
    noted = true;
  };
  auto read = ReadScriptLines(std::move(file), cut);
  std::optional<ScriptError> bad;
  auto next = [&]() -> std::optional<ScriptLine> {
    try {
      for (;;) {
        std::optional<ScriptLine> l = read();
        if (!l || (l->kind != ScriptLine::Dump && l->kind != ScriptLine::Shot)) return l;
      }
    } catch (const ScriptError& e) {
      bad = e;
      return std::nullopt;
    }
  };
  polls = 0;
  // Nothing is written: dump and shot lines are passed over, the text screen goes nowhere.
  struct Quiet : ScriptHost {
    using ScriptHost::ScriptHost;
    void ConsoleLine(const std::string&) override {}
  } host(next, pass.script.string());
  // The session comes from elsewhere: it opens only the pictures it kept beside itself.
  host.Player().keptCopiesOnly = true;
  host.Player().note = [&](const std::string& text) {
    if (pass.polls == 0 && pass.options.note) pass.options.note(text);
  };
  host.skipIdle = true;
  TitleWatch title;
  host.beforeEachPoll = [&](Host::PollKind kind, const Machine& m) {
    const bool drawing = title.Drawing(kind);
    if ((++polls & 4095) == 0 && pass.options.progress) {
      double done = pass.polls > 0 ? double(polls) / double(pass.polls)
                    : size && !ec  ? double(std::max<std::streamoff>(in->tellg(), 0)) / double(size)
                                   : 0;
      pass.options.progress(pass.from + (pass.to - pass.from) * std::min(done, 1.0));
    }
    if (drawing) look(m);
  };
  Machine machine(host);
  // C: is the folder of the user's pictures, read where they are (never through a link);
  // what is saved there, or on any drive, goes nowhere.
  machine.dos.MapDrive('C', pass.options.pictures);
  machine.dos.MapDrive('D', pass.options.dataDir);
  machine.dos.WriteNothing(scratch.Path());
  machine.dos.SetPrinterPath(scratch.Path() / "lpt1.txt");
  const int code = RunMalerik();
  if (Host::EndRequested()) {
    pass.error = "stopped before the time-lapse was made";
    return std::nullopt;
  }
  if (bad) {
    pass.error = name + ":" + std::to_string(bad->lineNumber) + ": " + bad->message;
    return std::nullopt;
  }
  if (code == 1) {
    pass.error = "the program found no grafik folder in " + pass.options.dataDir.string();
    return std::nullopt;
  }
  if (code == 2) {
    pass.error = name + ": the replay stopped at the line named above";
    return std::nullopt;
  }
  return CanvasOf(machine.graphics);
}

// A session that cannot be read twice (standard input, a pipe, a FIFO) kept in a private
// file: no longer than a session's journal can be, its lines no longer than a script's.
bool Spool(const fs::path& from, const fs::path& to, std::string& error) {
  const bool in = from == "-";
  const int src = in ? 0 : ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (src < 0) {
    error = "cannot read " + from.string() + ": " + std::strerror(errno);
    return false;
  }
  const int dst = CreateExclusive(to, 0600);
  if (dst < 0) {
    error = std::string("cannot keep the session: ") + std::strerror(errno);
    if (!in) ::close(src);
    return false;
  }
  std::vector<uint8_t> buffer(65536);
  uint64_t total = 0, line = 0;
  long long lineNumber = 1;
  bool ok = true;
  while (ok) {
    if (Host::EndRequested()) {
      error = "stopped before the time-lapse was made";
      ok = false;
      break;
    }
    const ssize_t n = ::read(src, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + from.string() + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n && ok; ++i) {
      if (buffer[size_t(i)] == '\n') {
        line = 0;
        ++lineNumber;
      } else if (++line > kMaxScriptLine) {
        error = from.string() + ":" + std::to_string(lineNumber) + ": the line is longer than " +
                std::to_string(kMaxScriptLine) + " bytes";
        ok = false;
      }
    }
    total += uint64_t(n);
    if (ok && total > kMaxScriptBytes) {
      error = from.string() + " is longer than any session (more than " +
              std::to_string(kMaxScriptBytes >> 20) + " MB)";
      ok = false;
    }
    if (ok && !WriteAll(dst, buffer.data(), size_t(n))) {
      error = std::string("cannot keep the session: ") + std::strerror(errno);
      ok = false;
    }
  }
  if (!in) ::close(src);
  if (::close(dst) != 0 && ok) {
    error = std::string("cannot keep the session: ") + std::strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace

bool MakeTimelapse(const fs::path& script, const TimelapseOptions& o, FrameSink& sink, std::string& error) {
  if (o.seconds < 1 || o.fps < 1) {
    error = "the time-lapse needs at least a second and a frame a second";
    return false;
  }
  // The session is read twice: one that cannot be (standard input, a pipe) is kept first.
  std::optional<TemporaryDirectory> spool;
  fs::path path = script;
  std::error_code ec;
  if (script == "-" || !fs::is_regular_file(script, ec)) {
    if (script != "-" && fs::is_directory(script, ec)) {
      error = script.string() + " is a directory";
      return false;
    }
    spool.emplace("malerik-session");
    if (spool->Path().empty()) {
      error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
      return false;
    }
    path = spool->Path() / "session.txt";
    if (!Spool(script, path, error)) return false;
  }
  Pass pass{path, script == "-" ? std::string("standard input") : script.string(), o, error, 0, 0.5};
  long long polls = 0;
  // The first pass finds where the Canvas changes; the second, the same replay, takes its
  // frames there without comparing again. (Where the list cannot be kept, it compares.)
  ChangeLog changes;
  {
    uint64_t looks = 0;
    CanvasWatch watch;
    auto look = [&](const Machine& m) {
      if (watch.Changed(m.graphics) && looks > 0) changes.Add(looks);
      ++looks;
    };
    if (!Replay(pass, look, polls)) return false;
  }
  const bool logged = changes.StartReading();
  const long long active = static_cast<long long>(changes.Count());

  // Ticks spread evenly over the changes: tick k once ceil(k * step) of them have happened.
  const long frames = long(o.seconds) * o.fps;
  const long ticks = std::min<long long>(frames, active);
  const double step = ticks ? double(active) / double(ticks) : 1;
  pass.from = 0.5;
  pass.to = 1;
  pass.polls = polls;
  long tick = 0;
  long long seen = 0;
  uint64_t looks = 0;
  std::optional<uint64_t> next = logged ? changes.Next() : std::nullopt;
  CanvasWatch watch;
  bool ok = true;
  auto look = [&](const Machine& m) {
    const uint64_t at = looks++;
    if (!ok) return;
    if (at == 0) {
      if (!logged) watch.Changed(m.graphics);
      ok = sink.Tick(CanvasOf(m.graphics), tick++, error);
      return;
    }
    if (logged) {
      if (next != at) return;
      next = changes.Next();
    } else if (!watch.Changed(m.graphics)) {
      return;
    }
    ++seen;
    if (tick <= ticks && double(seen) >= std::ceil(double(tick) * step - 1e-9)) {
      ok = sink.Tick(CanvasOf(m.graphics), tick++, error);
    }
  };
  std::optional<std::vector<uint8_t>> last = Replay(pass, look, polls);
  if (!last || !ok) return false;
  return sink.End(*last, tick, error);
}

GifSink::GifSink(int fps, std::function<bool(const uint8_t*, size_t)> out)
    : fps_(fps), writer_(MakeGifWriter(kPictureWidth, kPictureHeight, std::move(out))) {}
GifSink::~GifSink() = default;

int GifSink::Hundredths(long tick) const { return int(std::lround(double(tick) * 100.0 / fps_)); }

bool GifSink::Tick(const std::vector<uint8_t>& canvas, long tick, std::string& error) {
  if (pendingTick_ >= 0 && canvas == pending_) return true;
  if (pendingTick_ >= 0 && !Write(Hundredths(tick) - Hundredths(pendingTick_), error)) return false;
  pending_ = canvas;
  pendingTick_ = tick;
  return true;
}

bool GifSink::End(const std::vector<uint8_t>& canvas, long tick, std::string& error) {
  return Tick(canvas, tick, error) && Write(kHoldHundredths, error) && writer_->Finish(error);
}

// The pending frame: only the rectangle in which it differs from what is shown.
bool GifSink::Write(int delay, std::string& error) {
  int left = 0, top = 0, right = kPictureWidth - 1, bottom = kPictureHeight - 1;
  if (!shown_.empty()) {
    left = kPictureWidth, top = kPictureHeight, right = -1, bottom = -1;
    for (int y = 0; y < kPictureHeight; ++y) {
      const size_t row = size_t(y) * kPictureWidth;
      int l = 0, r = 0;
      if (!RowDiffers(&pending_[row], &shown_[row], kPictureWidth, l, r)) continue;
      left = std::min(left, l), right = std::max(right, r);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    if (right < 0) left = top = right = bottom = 0;  // the same picture: a pixel, for its time
  }
  // Within it, what the frames so far already show is transparent.
  const uint8_t* pixels = pending_.data();
  if (!shown_.empty()) {
    frame_.resize(pending_.size());
    for (int y = top; y <= bottom; ++y) {
      const size_t row = size_t(y) * kPictureWidth;
      for (int x = left; x <= right; ++x) {
        const size_t i = row + size_t(x);
        frame_[i] = pending_[i] == shown_[i] ? kGifTransparent : pending_[i];
      }
    }
    pixels = frame_.data();
  }
  if (!writer_->Frame(pixels, left, top, right - left + 1, bottom - top + 1, std::max(delay, 1))) {
    writer_->Finish(error);  // says what failed
    return false;
  }
  shown_ = pending_;
  ++frames_;
  return true;
}

bool PngFrameSink::Tick(const std::vector<uint8_t>& canvas, long tick, std::string& error) {
  (void)tick;
  std::vector<uint8_t> png;
  if (!EncodePalettePng(canvas.data(), kPictureWidth, kPictureHeight, png, error)) return false;
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", frames_ + 1);
  const fs::path path = dir_ / name;
  const int fd = CreateExclusive(path, NewFileMode());
  if (fd < 0) {
    error = "cannot create " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, png.data(), png.size());
  const int saved = errno;
  if (::close(fd) != 0 || !written) {
    error = "cannot write " + path.string() + ": " + std::strerror(written ? errno : saved);
    ::unlink(path.c_str());
    return false;
  }
  last_ = canvas;
  ++frames_;
  return true;
}

bool PngFrameSink::End(const std::vector<uint8_t>& canvas, long tick, std::string& error) {
  return canvas == last_ || Tick(canvas, tick, error);
}

std::unique_ptr<GifWriter> MakeGifWriter(int width, int height, GifOutput out) {
#ifdef __EMSCRIPTEN__
  return MakeLzwGifWriter(width, height, std::move(out));
#else
  return MakeGiflibWriter(width, height, std::move(out));
#endif
}
