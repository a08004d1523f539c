/*
 * Copies the Canvas rectangle out of the screen's pixels into a packed buffer of colour indices,
 * and writes such a buffer back one whole screen row at a time.
 */
#include "host/pictures/canvas.h"

#include <algorithm>

#include "files/picture_format.h"
#include "platform/graphics.h"

std::vector<uint8_t> CanvasOf(const Graphics& g) {
  std::vector<uint8_t> canvas(kPictureWords);
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint8_t* row = g.Pixels() + size_t(kCanvasTop + y) * Graphics::kWidth + kCanvasLeft;
    std::copy(row, row + kPictureWidth, canvas.begin() + std::ptrdiff_t(y) * kPictureWidth);
  }
  return canvas;
}

void PaintCanvas(Graphics& g, const std::vector<uint8_t>& canvas) {
  std::vector<uint8_t> row(Graphics::kWidth);
  for (int y = 0; y < kPictureHeight; ++y) {
    const int sy = kCanvasTop + y;
    const uint8_t* now = g.Pixels() + size_t(sy) * Graphics::kWidth;
    // Starts from the row as it stands, so that the pixels beside the Canvas go back through
    // RestoreRow unchanged.
    std::copy(now, now + Graphics::kWidth, row.begin());
    for (int x = 0; x < kPictureWidth; ++x) {
      const size_t i = size_t(y) * kPictureWidth + size_t(x);
      row[size_t(kCanvasLeft + x)] = i < canvas.size() ? canvas[i] & 15 : 0;
    }
    g.RestoreRow(sy, row.data());
  }
}
