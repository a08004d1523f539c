#include "host/pictures/gif_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "harness.h"
#include "host/pictures/gif_reader.h"
#include "platform/palette.h"

namespace {

struct Writer {
  const char* name;
  std::unique_ptr<GifWriter> (*make)(int, int, GifOutput);
};
const Writer kWriters[] = {{"giflib", MakeGiflibWriter}, {"own", MakeLzwGifWriter}};

// Frames of a kind that strains the encoder: flat runs, noise that fills the code table
// many times over, stripes, a rectangle of one pixel, a rectangle at the far corner.
std::vector<uint8_t> Frame(int kind, std::mt19937& rng, int w, int h) {
  std::vector<uint8_t> p(size_t(w) * size_t(h));
  for (size_t i = 0; i < p.size(); ++i) {
    switch (kind % 4) {
      case 0:
        p[i] = uint8_t(kind % 16);
        break;
      case 1:
        p[i] = uint8_t(rng() & 15);
        break;
      case 2:
        p[i] = uint8_t((i / 7) % 16);
        break;
      default:
        p[i] = uint8_t((rng() % 100 < 95) ? 3 : rng() & 15);
        break;
    }
  }
  return p;
}

// Seeded random frames and rectangles, each writer's file read back by giflib: every frame
// as shown is what was given, with its delay, left in place, in the 16 colours, looping;
// where a frame is transparent, the frames before show through.
TEST(GifWriter, GiflibReadsBackEveryFrame) {
  for (const Writer& writer : kWriters) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::string(writer.name) + " seed " + std::to_string(seed));
      std::mt19937 rng(seed);
      const int w = 626, h = seed == 4 ? 1 : 421;
      std::vector<uint8_t> bytes;
      auto gif = writer.make(w, h, [&bytes](const uint8_t* b, size_t n) {
        bytes.insert(bytes.end(), b, b + n);
        return true;
      });
      std::vector<uint8_t> shown(size_t(w) * size_t(h), 0), frame;
      std::vector<std::vector<uint8_t>> expected;
      for (int i = 0; i < 6; ++i) {
        frame = Frame(int(seed) + i, rng, w, h);
        int left = 0, top = 0, fw = w, fh = h;
        if (i > 0) {
          left = int(rng() % unsigned(w));
          top = int(rng() % unsigned(h));
          fw = i == 5 ? 1 : 1 + int(rng() % unsigned(w - left));
          fh = i == 5 ? 1 : 1 + int(rng() % unsigned(h - top));
          if (i == 4) left = w - 1, top = h - 1, fw = fh = 1;
        }
        for (int y = top; y < top + fh; ++y) {
          for (int x = left; x < left + fw; ++x) {
            uint8_t& p = frame[size_t(y) * size_t(w) + size_t(x)];
            if (i > 0 && rng() % 3 == 0) p = kGifTransparent;
            if (p != kGifTransparent) shown[size_t(y) * size_t(w) + size_t(x)] = p;
          }
        }
        expected.push_back(shown);
        ASSERT_TRUE(gif->Frame(frame.data(), left, top, fw, fh, 10 + i));
      }
      std::string error;
      ASSERT_TRUE(gif->Finish(error)) << error;
      ShownGif read = ReadGif(bytes);
      ASSERT_EQ(read.error, "");
      EXPECT_EQ(read.width, w);
      EXPECT_EQ(read.height, h);
      EXPECT_TRUE(read.loops);
      ASSERT_EQ(read.palette.size(), 96u) << "the 16 colours, the transparent one's place, the rest of 32";
      for (size_t c = 0; c < 16; ++c) {
        EXPECT_EQ(read.palette[c * 3], kPalette[c].r) << c;
        EXPECT_EQ(read.palette[c * 3 + 1], kPalette[c].g) << c;
        EXPECT_EQ(read.palette[c * 3 + 2], kPalette[c].b) << c;
      }
      ASSERT_EQ(read.frames.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(read.frames[i].delay, 10 + int(i)) << i;
        EXPECT_EQ(read.frames[i].disposal, DISPOSE_DO_NOT) << i;
        EXPECT_EQ(FirstDifference(read.frames[i].screen, expected[i], w), "") << "frame " << i;
      }
    }
  }
}

}  // namespace
