// PNG pictures of any size, read only as far as the Canvas goes: a phone photo's 6000 x 4000,
// in rows or interlaced, gives its top-left pixels in little memory.
#include "host/pictures/png_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "child.h"
#include "files/picture_format.h"
#include "harness.h"

namespace {

constexpr int kW = 6000, kH = 4000;

// The colour index at (x, y) of the test's pictures.
uint8_t At(int x, int y) { return uint8_t((x / 7 + y / 5) & 15); }

// An indexed PNG of the pattern, interlaced or not, written with libpng itself.
void WritePattern(const fs::path& path, bool interlaced) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, f);
  png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_PALETTE,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (size_t i = 0; i < 16; ++i) palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  std::vector<uint8_t> row(kW);
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) row[size_t(x)] = At(x, y);
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

TEST(PngImage, APhotosTopLeftInRowsOrInterlaced) {
  const fs::path dir = TempDir();
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "in rows");
    const fs::path path = dir / (interlaced ? "adam7.png" : "rows.png");
    WritePattern(path, interlaced);
    RgbImage kept;
    int w = 0, h = 0;
    std::string error;
    ASSERT_EQ(ReadPngTopLeft(path.string(), 640, 480, kept, w, h, error), PngRead::Ok) << error;
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    ASSERT_EQ(kept.width, 640);
    ASSERT_EQ(kept.height, 480);
    std::string wrong;
    for (int y = 0; y < 480 && wrong.empty(); ++y) {
      for (int x = 0; x < 640 && wrong.empty(); ++x) {
        const Rgb& c = kPalette[At(x, y)];
        const uint8_t* p = &kept.rgb[(size_t(y) * 640 + size_t(x)) * 3];
        if (p[0] != c.r || p[1] != c.g || p[2] != c.b) wrong = std::to_string(x) + ", " + std::to_string(y);
      }
    }
    EXPECT_EQ(wrong, "") << "the first pixel that differs";
    // Read whole it is too large.
    RgbImage whole;
    EXPECT_FALSE(ReadPngRgb(path.string(), whole, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
  }
}

// The converter makes a picture of such a photo in the memory of a small one.
TEST(PngImage, APhotoTakesLittleMemory) {
  const fs::path dir = TempDir();
  WritePattern(dir / "photo.png", false);
  pid_t pid = fork();
  if (pid == 0) {
    OrphanDiesWithParent();
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl((std::string(MALERIK_BUILD_DIR) + "/malerik-convert").c_str(), "malerik-convert", "photo.png",
          "photo.tgn", nullptr);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Its rows as RGB alone would be 72 MB. (AddressSanitizer's own memory is no measure.)
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(usage.ru_maxrss, 32 * 1024) << "kB at the peak";
#endif
  const std::vector<uint8_t> canvas = DecodePicture(ReadBytes(dir / "photo.tgn"));
  EXPECT_EQ(canvas[size_t(420) * kPictureWidth + 625], At(625, 420));
}

}  // namespace
