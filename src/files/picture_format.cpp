#include "files/picture_format.h"

std::vector<uint8_t> EncodePicture(const std::vector<uint8_t>& canvas) {
  std::vector<uint8_t> bytes(kPictureBytes, 0);
  for (size_t i = 0; i < kPictureWords && i < canvas.size(); ++i) bytes[2 * i] = canvas[i] & 15;
  return bytes;
}

std::vector<uint8_t> DecodePicture(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> canvas(kPictureWords, 0);
  for (size_t i = 0; i < kPictureWords && 2 * i + 1 < bytes.size(); ++i) canvas[i] = bytes[2 * i] & 15;
  return canvas;
}
