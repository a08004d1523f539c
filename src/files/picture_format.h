// The picture file: one little-endian 16-bit colour number per Canvas pixel, row by row from
// (7, 37) to (632, 457), no header: 263,546 words, 527,092 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/geometry.h"

// The Canvas, 626 x 421 pixels.
constexpr int kPictureWidth = kCanvasRight - kCanvasLeft + 1;
constexpr int kPictureHeight = kCanvasBottom - kCanvasTop + 1;
constexpr size_t kPictureWords = size_t(kPictureWidth) * kPictureHeight;
constexpr size_t kPictureBytes = kPictureWords * 2;

// The one codec of the format: n colour indices as n words, and n words as colours (each
// word's low four bits). The program's load and save go a row at a time through these.
void EncodePictureWords(const uint8_t* colors, size_t n, uint8_t* bytes);
void DecodePictureWords(const uint8_t* bytes, size_t n, uint8_t* colors);

// Colour indices of a Canvas (626 x 421) as the bytes of a picture file.
std::vector<uint8_t> EncodePicture(const std::vector<uint8_t>& canvas);

// The Canvas a file of these bytes paints when loaded over black: rows beyond the Canvas are
// dropped, each word keeps its low 4 bits, an odd last byte is ignored.
std::vector<uint8_t> DecodePicture(const std::vector<uint8_t>& bytes);
