// Pictures from and to host files, for the hosts and the converter: a .tgn as the program
// saves it, or a PNG of any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/pictures/png_image.h"

// The Canvas (626 x 421 colour indices) an image gives: a 640 x 480 screen shot its Canvas
// area; any other size its top-left 626 x 421 pixels, black where it is smaller; each pixel
// the nearest of the 16 colours. The image may be the top-left part of one of the full size
// given.
std::vector<uint8_t> CanvasFromImage(const RgbImage& image, int fullWidth, int fullHeight);
std::vector<uint8_t> CanvasFromImage(const RgbImage& image);

// Reads at most `limit` bytes of a regular file or of standard input ("-"); false with a
// message when it cannot, or when there is more than that.
bool ReadLimited(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error);

// The Canvas of a PNG of any size, read as far as the Canvas needs; a message when not Ok.
PngRead PngCanvas(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint8_t>& canvas,
                  std::string& error);
// The same of a PNG file ("-": standard input); false with a message when it is none.
bool ReadPngCanvas(const std::string& path, std::vector<uint8_t>& canvas, std::string& error);

// The Canvas of a picture file: a PNG (by its signature) or a .tgn of exactly the picture
// file's size; anything else is refused with a message that says what it is.
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& canvas, std::string& error);
