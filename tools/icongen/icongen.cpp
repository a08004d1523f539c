// Writes Malerik's icon as an RGBA PNG of SIZE x SIZE pixels (a whole multiple of 16).
//   icongen SIZE OUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/display/icon.h"
#include "platform/palette.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int size = std::atoi(argv[1]);
  if (size < kIconSize || size % kIconSize != 0) return 2;
  const int k = size / kIconSize;
  std::vector<uint8_t> rgba(size_t(size) * size * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int c = IconPixel(x / k, y / k);
      if (c < 0) continue;
      uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
      p[0] = kPalette[size_t(c)].r;
      p[1] = kPalette[size_t(c)].g;
      p[2] = kPalette[size_t(c)].b;
      p[3] = 255;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(size);
  image.height = png_uint_32(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr) ? 0 : 1;
}
