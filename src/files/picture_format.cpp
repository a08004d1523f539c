/*
 * Converts between colour indices, one byte a pixel, and the file's two-byte words. The
 * whole-picture functions size their zeroed result first and hand the row codec a bounded count,
 * so short input leaves the rest 0 and longer input is cut off.
 */
#include "files/picture_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

void EncodePictureWords(const uint8_t* colors, size_t n, uint8_t* bytes) {
  for (size_t i = 0; i < n; ++i) {
    bytes[2 * i] = colors[i] & 15;
    bytes[2 * i + 1] = 0;
  }
}

void DecodePictureWords(const uint8_t* bytes, size_t n, uint8_t* colors) {
  // Four words at a time: their low bytes' low nibbles, gathered into four bytes.
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t w = 0;
    std::memcpy(&w, bytes + 2 * i, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    // Words 1, 2, 3, 4 fold to 0x0000040300000201, then to 0x04030201 in the low half, first pixel
    // lowest.
    w &= 0x000F000F000F000Full;
    w |= w >> 8;
    w &= 0x0000FFFF0000FFFFull;
    w |= w >> 16;
    const uint8_t four[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
    std::memcpy(colors + i, four, 4);
  }
  // The up to three pixels left over, where an eight-byte read would pass the end.
  for (; i < n; ++i) colors[i] = bytes[2 * i] & 15;
}

std::vector<uint8_t> EncodePicture(const std::vector<uint8_t>& canvas) {
  std::vector<uint8_t> bytes(kPictureBytes, 0);
  EncodePictureWords(canvas.data(), std::min(kPictureWords, canvas.size()), bytes.data());
  return bytes;
}

std::vector<uint8_t> DecodePicture(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> canvas(kPictureWords, 0);
  DecodePictureWords(bytes.data(), std::min(kPictureWords, bytes.size() / 2), canvas.data());
  return canvas;
}
