#include "files/picture_format.h"

#include <algorithm>

void EncodePictureWords(const uint8_t* colors, size_t n, uint8_t* bytes) {
  for (size_t i = 0; i < n; ++i) {
    bytes[2 * i] = colors[i] & 15;
    bytes[2 * i + 1] = 0;
  }
}

void DecodePictureWords(const uint8_t* bytes, size_t n, uint8_t* colors) {
  for (size_t i = 0; i < n; ++i) colors[i] = bytes[2 * i] & 15;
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
