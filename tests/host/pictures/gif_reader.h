// Reads an animated GIF back through giflib, frame by frame as a viewer shows them.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Decodes a GIF held in memory and rebuilds what a viewer would have on screen after each frame.
// ReadGif feeds the bytes to giflib through a callback, then paints the images in order onto one
// screen and stores a copy of it per frame. A failed read returns early with error set and no
// frames.
struct ShownGif {
  std::string error;  // empty when giflib read it
  int width = 0, height = 0;
  std::vector<uint8_t> palette;  // r, g, b of each colour of the global table
  bool loops = false;
  struct Frame {
    // The rectangle this frame redraws, which may be smaller than the picture; delay is in
    // hundredths of a second. The disposal is recorded only: ReadGif paints each frame over the
    // one before.
    int left, top, width, height, delay, disposal;
    std::vector<uint8_t> screen;  // the whole picture once this frame is shown
  };
  std::vector<Frame> frames;
};

inline ShownGif ReadGif(const std::vector<uint8_t>& bytes) {
  struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at;
  } source{&bytes, 0};
  // Captures nothing, so that it converts to the plain function pointer giflib takes; its state
  // comes through UserData.
  auto input = [](GifFileType* gif, GifByteType* into, int n) -> int {
    auto* s = static_cast<Source*>(gif->UserData);
    // Near the end fewer bytes are left than asked for: with 10 left and 16 wanted it hands over
    // 10, and the short count tells giflib that the data ran out.
    const size_t take = std::min(size_t(n), s->bytes->size() - s->at);
    std::memcpy(into, s->bytes->data() + s->at, take);
    s->at += take;
    return int(take);
  };
  ShownGif shown;
  int error = 0;
  GifFileType* gif = DGifOpen(&source, input, &error);
  if (!gif) {
    shown.error = GifErrorString(error);
    return shown;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    // The error is read before the close, which frees gif.
    shown.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return shown;
  }
  shown.width = gif->SWidth;
  shown.height = gif->SHeight;
  if (gif->SColorMap) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      shown.palette.insert(shown.palette.end(), {c.Red, c.Green, c.Blue});
    }
  }
  std::vector<uint8_t> screen(size_t(gif->SWidth) * size_t(gif->SHeight), uint8_t(gif->SBackGroundColor));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = image.ExtensionBlocks[e];
      // The length is checked first, as the block's bytes are not a terminated string.
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
        shown.loops = true;
      }
    }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const uint8_t c = image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
        if (c == control.TransparentColor) continue;  // what is shown below stays
        // The raster counts from the frame's own corner: with Left 10 and Top 5, its pixel (2, 1)
        // lands at (12, 6).
        screen[size_t(d.Top + y) * size_t(gif->SWidth) + size_t(d.Left + x)] = c;
      }
    }
    shown.frames.push_back(
        {d.Left, d.Top, d.Width, d.Height, control.DelayTime, control.DisposalMode, screen});
  }
  DGifCloseFile(gif, &error);
  return shown;
}
