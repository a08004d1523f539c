// The PNG the page writes without zlib reads back, pixel for pixel, through libpng.
#include "host/pictures/png_stored.h"

#include <gtest/gtest.h>

#include "host/pictures/png_image.h"

namespace {

TEST(StoredPng, ReadsBackAsTheSameColours) {
  for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {626, 421}, {640, 480}}) {
    std::vector<uint8_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7 + i / 13) % 16);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodeStoredPalettePng(pixels.data(), w, h, png, error)) << error;
    RgbImage image;
    ASSERT_TRUE(ReadPngRgb(png, "stored.png", image, error)) << w << " x " << h << ": " << error;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const Rgb& c = kPalette[pixels[i]];
      const uint8_t* p = &image.rgb[i * 3];
      ASSERT_TRUE(p[0] == c.r && p[1] == c.g && p[2] == c.b)
          << w << " x " << h << ": first difference at (" << i % size_t(w) << ", " << i / size_t(w) << ")";
    }
  }
}

}  // namespace
