// Animated GIFs of palette frames in the 16 colours, looping: the time-lapse's output. Each
// frame after the first gives only the rectangle that changed and leaves the rest in place;
// within it, what did not change may be transparent (the colour table has a 17th entry for
// it), so that a frame holds little more than what changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The colour index of a pixel that leaves what is shown below it.
constexpr uint8_t kGifTransparent = 16;

// Where the file's bytes go as they are made; false when they cannot be written.
using GifOutput = std::function<bool(const uint8_t* bytes, size_t n)>;

class GifWriter {
 public:
  virtual ~GifWriter() = default;

  // The rectangle (left, top, width, height) of pixels, a whole frame of the writer's size
  // row by row, shown for delay hundredths of a second; where a pixel is kGifTransparent the
  // frame before shows through. The first frame is whole.
  virtual bool Frame(const uint8_t* pixels, int left, int top, int width, int height, int delay) = 0;
  // The file's end; false with a message when any of it could not be made or written.
  virtual bool Finish(std::string& error) = 0;
};

// Through giflib, for the desktop.
std::unique_ptr<GifWriter> MakeGiflibWriter(int width, int height, GifOutput out);
// Our own, for the page, where giflib is not at hand; the tests hold it to giflib's reader.
std::unique_ptr<GifWriter> MakeLzwGifWriter(int width, int height, GifOutput out);
// The one this build uses.
std::unique_ptr<GifWriter> MakeGifWriter(int width, int height, GifOutput out);
