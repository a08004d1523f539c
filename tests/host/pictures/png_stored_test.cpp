// The PNG the page writes without libpng reads back, pixel for pixel, through libpng, stored
// or deflated by stb; and stb's raw deflate is zlib's.
#include "host/pictures/png_stored.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "host/pictures/png_image.h"
#include "host/pictures/stb_deflate.h"

namespace {

TEST(StoredPng, ReadsBackAsTheSameColours) {
  for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {626, 421}, {640, 480}}) {
    for (ZlibStream zlib : {ZlibStream(nullptr), ZlibStream(StbZlib)}) {
      std::vector<uint8_t> pixels(size_t(w) * size_t(h));
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7 + i / 13) % 16);
      std::vector<uint8_t> png;
      std::string error;
      ASSERT_TRUE(EncodeStoredPalettePng(pixels.data(), w, h, png, error, zlib)) << error;
      RgbImage image;
      ASSERT_TRUE(ReadPngRgb(png, "stored.png", image, error)) << w << " x " << h << ": " << error;
      ASSERT_EQ(image.width, w);
      ASSERT_EQ(image.height, h);
      for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgb& c = kPalette[pixels[i]];
        const uint8_t* p = &image.rgb[i * 3];
        ASSERT_TRUE(p[0] == c.r && p[1] == c.g && p[2] == c.b)
            << w << " x " << h << (zlib ? " deflated" : " stored") << ": first difference at ("
            << i % size_t(w) << ", " << i / size_t(w) << ")";
      }
    }
  }
}

// A blank printed page, as the page writes it: deflated, not a hundred times its size.
TEST(StoredPng, DeflatedIsSmall) {
  std::vector<uint8_t> blank(626 * 421, 15), png;
  std::string error;
  ASSERT_TRUE(EncodeStoredPalettePng(blank.data(), 626, 421, png, error, StbZlib)) << error;
  EXPECT_LT(png.size(), 8000u);
}

// What the page's undo deflates, zlib inflates, and the other way round; a stream cut short
// or one that would grow past its limit is refused.
TEST(StbDeflate, RawStreamsAsZlibs) {
  std::vector<uint8_t> data(50000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i % 640 < 100 ? 0 : i * 31 / 7) & 0xFF);
  std::vector<uint8_t> packed;
  ASSERT_TRUE(StbDeflateRaw(data.data(), data.size(), packed));
  ASSERT_LT(packed.size(), data.size());
  z_stream u{};
  ASSERT_EQ(inflateInit2(&u, -15), Z_OK);
  std::vector<uint8_t> back(data.size() + 16);
  u.next_in = packed.data();
  u.avail_in = uInt(packed.size());
  u.next_out = back.data();
  u.avail_out = uInt(back.size());
  EXPECT_EQ(inflate(&u, Z_FINISH), Z_STREAM_END);
  back.resize(back.size() - u.avail_out);
  inflateEnd(&u);
  EXPECT_EQ(back, data);

  std::vector<uint8_t> zdeflated(compressBound(uLong(data.size())));
  z_stream d{};
  ASSERT_EQ(deflateInit2(&d, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  d.next_in = data.data();
  d.avail_in = uInt(data.size());
  d.next_out = zdeflated.data();
  d.avail_out = uInt(zdeflated.size());
  ASSERT_EQ(deflate(&d, Z_FINISH), Z_STREAM_END);
  zdeflated.resize(zdeflated.size() - d.avail_out);
  deflateEnd(&d);
  std::vector<uint8_t> out;
  ASSERT_TRUE(StbInflateRaw(zdeflated.data(), zdeflated.size(), data.size(), out));
  EXPECT_EQ(out, data);
  EXPECT_FALSE(StbInflateRaw(zdeflated.data(), zdeflated.size(), data.size() - 1, out)) << "past the limit";
  EXPECT_FALSE(StbInflateRaw(zdeflated.data(), zdeflated.size() / 2, data.size(), out)) << "cut short";
}

}  // namespace
