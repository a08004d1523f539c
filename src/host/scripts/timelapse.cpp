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

// C: for one pass: a private temporary folder holding copies of the user's pictures, so
// that the pictures a session loads are there and what it saves is thrown away.
class ScratchDrive {
 public:
  explicit ScratchDrive(const fs::path& pictures) : dir_("malerik-timelapse") {
    if (dir_.Path().empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(pictures, ec), end; !ec && it != end; it.increment(ec)) {
      std::string ext = it->path().extension().string();
      for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
      std::error_code e;
      if (ext == ".tgn" && it->is_regular_file(e) && it->file_size(e) <= 4 * kPictureBytes) {
        fs::copy_file(it->path(), dir_.Path() / it->path().filename(), e);
      }
    }
  }
  const fs::path& Dir() const { return dir_.Path(); }

 private:
  TemporaryDirectory dir_;
};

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

// Whether the Canvas was drawn on since the last look.
class CanvasWatch {
 public:
  bool Changed(const Graphics& g) {
    const uint64_t now = g.ChangeCount();
    if (now == seen_) return false;
    bool changed = false;
    for (int y = kCanvasTop; y <= kCanvasBottom && !changed; ++y) changed = g.RowWrittenAt(y) > seen_;
    seen_ = now;
    return changed;
  }

 private:
  uint64_t seen_ = 0;
};

struct Pass {
  const fs::path& script;
  const TimelapseOptions& options;
  std::string& error;
  double from = 0, to = 1;  // of the progress
  long long polls = 0;      // known from the first pass, for the second's progress
};

// One replay of the script; look() sees the machine before each poll of the drawing. The
// Canvas as the run left it, or nothing with a message.
std::optional<std::vector<uint8_t>> Replay(Pass& pass, const std::function<void(const Machine&)>& look,
                                           long long& polls) {
  ScratchDrive drive(pass.options.pictures);
  if (drive.Dir().empty()) {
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
  const std::string name = pass.script.string();
  bool noted = pass.polls > 0;  // the first pass says it
  auto cut = [&](int line, const std::string&) {
    if (!noted && pass.options.note) {
      pass.options.note(name + ":" + std::to_string(line) +
                        ": the last line was cut off when the session ended; made up to the line before");
    }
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
  } host(next, name);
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
  machine.dos.MapDrive('C', drive.Dir());
  machine.dos.MapDrive('D', pass.options.dataDir);
  machine.dos.SetPrinterPath(drive.Dir() / "lpt1.txt");
  const int code = RunMalerik();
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

}  // namespace

bool MakeTimelapse(const fs::path& script, const TimelapseOptions& o, FrameSink& sink, std::string& error) {
  if (o.seconds < 1 || o.fps < 1) {
    error = "the time-lapse needs at least a second and a frame a second";
    return false;
  }
  Pass pass{script, o, error, 0, 0.5};
  long long active = 0, polls = 0;
  {
    bool started = false;
    CanvasWatch watch;
    auto look = [&](const Machine& m) {
      if (!started) {
        started = true;
        watch.Changed(m.graphics);
        return;
      }
      if (watch.Changed(m.graphics)) ++active;
    };
    if (!Replay(pass, look, polls)) return false;
  }

  // Ticks spread evenly over the changes: tick k once ceil(k * step) of them have happened.
  const long frames = long(o.seconds) * o.fps;
  const long ticks = std::min<long long>(frames, active);
  const double step = ticks ? double(active) / double(ticks) : 1;
  pass.from = 0.5;
  pass.to = 1;
  pass.polls = polls;
  long tick = 0;
  long long seen = 0;
  bool started = false, ok = true;
  CanvasWatch watch;
  auto look = [&](const Machine& m) {
    if (!ok) return;
    if (!started) {
      started = true;
      watch.Changed(m.graphics);
      ok = sink.Tick(CanvasOf(m.graphics), tick++, error);
      return;
    }
    if (!watch.Changed(m.graphics)) return;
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
  if (!writer_->Frame(pending_.data(), left, top, right - left + 1, bottom - top + 1, std::max(delay, 1))) {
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
