// Writes Malerik's icon as an RGBA PNG of SIZE x SIZE pixels (a whole multiple of 16), or as
// an SVG of the same 16 x 16 pixels, so that every size a desktop picks shows one picture.
//   icongen SIZE OUT.png
//   icongen svg OUT.svg
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/display/icon.h"
#include "platform/palette.h"

namespace {

// A square a pixel, rows of one colour as one rectangle; crisp edges at any size.
int WriteSvg(const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return 1;
  std::fprintf(f,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
               "shape-rendering=\"crispEdges\">\n",
               kIconSize, kIconSize, kIconSize, kIconSize);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize;) {
      const int c = IconPixel(x, y);
      int run = 1;
      while (x + run < kIconSize && IconPixel(x + run, y) == c) ++run;
      if (c >= 0) {
        const Rgb& rgb = kPalette[size_t(c)];
        std::fprintf(f, "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02X%02X%02X\"/>\n", x,
                     y, run, rgb.r, rgb.g, rgb.b);
      }
      x += run;
    }
  }
  std::fputs("</svg>\n", f);
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (std::string(argv[1]) == "svg") return WriteSvg(argv[2]);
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
