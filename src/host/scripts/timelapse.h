// The making of a drawing shown back: an event script (a recording or a journal) replayed
// headless, its Canvas taken as frames. The run is made twice: once to learn how much of it
// changes the picture, so that the frames spread evenly over the drawing whatever its
// length, and once to take them. Time without a change of the picture is left out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TimelapseOptions {
  int seconds = 10;  // how long the frames take, about
  int fps = 10;      // frames a second at most
  // Where the program finds grafik/ (D:), and the folder whose .tgn pictures C: holds at the
  // start (copied: what the replay saves goes nowhere).
  std::filesystem::path dataDir;
  std::filesystem::path pictures;
  // How far it has come, 0 to 1, now and then; and what the user should know (a cut line).
  std::function<void(double)> progress;
  std::function<void(const std::string&)> note;
};

// The frames as they are taken: the Canvas (626 x 421 colour indices) at tick number `tick`
// of fps a second, the first at tick 0; End gives the Canvas as the run left it.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual bool Tick(const std::vector<uint8_t>& canvas, long tick, std::string& error) = 0;
  virtual bool End(const std::vector<uint8_t>& canvas, long tick, std::string& error) = 0;
};

// An animated GIF: a frame whenever the picture has changed since the last, the last held a
// while, looping. Its bytes go to out as they are made.
class GifSink : public FrameSink {
 public:
  static constexpr int kHoldHundredths = 300;
  GifSink(int fps, std::function<bool(const uint8_t*, size_t)> out);
  ~GifSink() override;
  bool Tick(const std::vector<uint8_t>& canvas, long tick, std::string& error) override;
  // The last frame, held, and the file's end.
  bool End(const std::vector<uint8_t>& canvas, long tick, std::string& error) override;
  int Frames() const { return frames_; }

 private:
  bool Write(int delay, std::string& error);
  int Hundredths(long tick) const;

  int fps_;
  std::unique_ptr<class GifWriter> writer_;
  std::vector<uint8_t> shown_;    // the picture the frames written so far leave
  std::vector<uint8_t> pending_;  // the next frame, waiting for its time
  std::vector<uint8_t> frame_;    // what of it is written: its changes, the rest transparent
  long pendingTick_ = -1;
  int frames_ = 0;
};

// PNG frames in a folder, one at every tick whether or not the picture changed, for a
// video tool: frame-00001.png and on, created exclusively.
class PngFrameSink : public FrameSink {
 public:
  explicit PngFrameSink(std::filesystem::path dir) : dir_(std::move(dir)) {}
  bool Tick(const std::vector<uint8_t>& canvas, long tick, std::string& error) override;
  bool End(const std::vector<uint8_t>& canvas, long tick, std::string& error) override;
  int Frames() const { return frames_; }

 private:
  std::filesystem::path dir_;
  std::vector<uint8_t> last_;
  int frames_ = 0;
};

// Replays the script at path into sink; false with a message (a bad line names its number).
bool MakeTimelapse(const std::filesystem::path& script, const TimelapseOptions& options, FrameSink& sink,
                   std::string& error);
