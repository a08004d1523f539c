// PNG files of palette images, for screenshots and the picture converter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/palette.h"

// Writes width x height colour indices as an indexed PNG; false with a message on failure.
bool WritePalettePng(const std::string& path, const uint8_t* pixels, int width, int height,
                     std::string& error);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row
};

// The widest and tallest PNG that is read.
constexpr int kMaxPngSide = 4096;

// Reads any PNG as 8-bit RGB; false with a message when it is not a readable PNG or is
// larger than kMaxPngSide either way.
bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& error);
// The same from the bytes of a file; name is for the message.
bool ReadPngRgb(const std::vector<uint8_t>& bytes, const std::string& name, RgbImage& image,
                std::string& error);

// width x height colour indices as the bytes of an indexed PNG.
bool EncodePalettePng(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out,
                      std::string& error);
