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

// How a PNG was read.
enum class PngRead { Ok, NotPng, Damaged, TooLarge };

// The top-left part of a PNG of any size, at most maxWidth x maxHeight pixels of it, as 8-bit
// RGB (kept); the whole image's size in fullWidth and fullHeight. The rows are read one at a
// time and only the first ones at all, so that memory stays small however large the image
// is; an interlaced image, whose rows come in passes, is read whole but keeps only the rows
// it needs, and is too large when even those would not fit in a few tens of MB. A message
// naming `name` when not Ok.
PngRead ReadPngTopLeft(const std::string& path, int maxWidth, int maxHeight, RgbImage& kept, int& fullWidth,
                       int& fullHeight, std::string& error);
PngRead ReadPngTopLeft(const std::vector<uint8_t>& bytes, const std::string& name, int maxWidth,
                       int maxHeight, RgbImage& kept, int& fullWidth, int& fullHeight, std::string& error);

// The widest and tallest PNG read whole.
constexpr int kMaxPngSide = 4096;

// Reads a whole PNG as 8-bit RGB; false with a message when it is not a readable PNG or is
// larger than kMaxPngSide either way.
bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& error);
// The same from the bytes of a file; name is for the message.
bool ReadPngRgb(const std::vector<uint8_t>& bytes, const std::string& name, RgbImage& image,
                std::string& error);

// width x height colour indices as the bytes of an indexed PNG.
bool EncodePalettePng(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out,
                      std::string& error);
