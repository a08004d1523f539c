// PNG in the page, where there is no libpng: pictures the host writes (printed pages, the
// shots of a script) are deflated by stb's deflate; the page reads PNG through the browser's
// own decoder and hands over the pixels.
#include <cstdio>

#include "host/pictures/png_image.h"
#include "host/pictures/png_stored.h"
#include "host/pictures/stb_deflate.h"

bool EncodePalettePng(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out,
                      std::string& error) {
  return EncodeStoredPalettePng(pixels, width, height, out, error, StbZlib);
}

bool WritePalettePng(const std::string& path, const uint8_t* pixels, int width, int height,
                     std::string& error) {
  std::vector<uint8_t> bytes;
  if (!EncodePalettePng(pixels, width, height, bytes, error)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) error = "cannot write " + path;
  return ok;
}

PngRead ReadPngTopLeft(const std::vector<uint8_t>& /*bytes*/, const std::string& name, int /*maxWidth*/,
                       int /*maxHeight*/, RgbImage& /*kept*/, int& /*fullWidth*/, int& /*fullHeight*/,
                       std::string& error) {
  error = name + ": the page opens PNG pictures through its own upload";
  return PngRead::NotPng;
}

PngRead ReadPngTopLeft(const std::string& path, int maxWidth, int maxHeight, RgbImage& kept, int& fullWidth,
                       int& fullHeight, std::string& error) {
  return ReadPngTopLeft({}, path, maxWidth, maxHeight, kept, fullWidth, fullHeight, error);
}

bool ReadPngRgb(const std::vector<uint8_t>& /*bytes*/, const std::string& name, RgbImage& /*image*/,
                std::string& error) {
  error = name + ": the page opens PNG pictures through its own upload";
  return false;
}

bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& error) {
  return ReadPngRgb({}, path, image, error);
}
