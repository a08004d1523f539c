// The converter's two inputs: a picture file of any bytes, and a PNG of any bytes.
#include <cstdlib>
#include <fstream>

#include "files/picture_format.h"
#include "fuzz_support.h"
#include "host/pictures/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<uint8_t> canvas = DecodePicture(bytes);
  // An encoded picture has two bytes for each canvas entry, so its size is the same whatever the
  // input's length.
  if (EncodePicture(canvas).size() != 2 * kPictureWords) std::abort();
  // Decoding may drop information, so the round trip starts from the decoded canvas and not from
  // the input bytes.
  if (DecodePicture(EncodePicture(canvas)) != canvas) std::abort();

  fs::path png = FreshScratchDir() / "in.png";
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  RgbImage image;
  std::string error;
  if (ReadPngRgb(png.string(), image, error)) {
    if (image.rgb.size() != size_t(image.width) * size_t(image.height) * 3) std::abort();
  } else if (error.empty()) {
    // A refused PNG must leave a reason, since callers print that text.
    std::abort();
  }
  return 0;
}
