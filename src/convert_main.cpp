// malerik-convert: picture files to PNG and back.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "files/picture_format.h"
#include "host/png_image.h"

namespace {

const char kUsage[] =
    "Usage: malerik-convert INPUT OUTPUT\n"
    "Converts a Malerik picture file (.tgn) to a 626 x 421 PNG image, or such a PNG image\n"
    "to a picture file, taking each pixel to the nearest of the 16 colours.\n"
    "The direction follows the file names' endings (.tgn, .png).\n";

bool EndsWith(std::string s, const std::string& tail) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int Fail(const std::string& message) {
  std::cerr << "malerik-convert: " << message << "\n";
  return 1;
}

// Writes beside the target and renames, so a failed write leaves nothing behind.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

int Nearest(uint8_t r, uint8_t g, uint8_t b) {
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = long(r) - kPalette[size_t(i)].r;
    long dg = long(g) - kPalette[size_t(i)].g;
    long db = long(b) - kPalette[size_t(i)].b;
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (a.size() != 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& in = a[0];
  const std::string& out = a[1];
  if (EndsWith(in, ".tgn") && EndsWith(out, ".png")) {
    std::ifstream f(in, std::ios::binary);
    if (!f) return Fail("cannot open " + in);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return Fail("cannot read " + in);
    if (bytes.size() % 2 != 0) return Fail(in + " is damaged: a picture file has an even length");
    if (bytes.size() > kPictureBytes) {
      return Fail(in + " is too long for a picture file (" + std::to_string(bytes.size()) +
                  " bytes, at most " + std::to_string(kPictureBytes) + ")");
    }
    std::vector<uint8_t> canvas = DecodePicture(bytes);
    std::string temp = out + ".part";
    std::string error;
    if (!WritePalettePng(temp, canvas.data(), kPictureWidth, kPictureHeight, error)) {
      std::remove(temp.c_str());
      return Fail(error);
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
      std::remove(temp.c_str());
      return Fail("cannot write " + out);
    }
    return 0;
  }
  if (EndsWith(in, ".png") && EndsWith(out, ".tgn")) {
    RgbImage image;
    std::string error;
    if (!ReadPngRgb(in, image, error)) return Fail(error);
    if (image.width != kPictureWidth || image.height != kPictureHeight) {
      return Fail(in + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                  "; a picture is 626 x 421");
    }
    std::vector<uint8_t> canvas(kPictureWords);
    for (size_t i = 0; i < kPictureWords; ++i) {
      canvas[i] = uint8_t(Nearest(image.rgb[3 * i], image.rgb[3 * i + 1], image.rgb[3 * i + 2]));
    }
    if (!WriteFileAtomically(out, EncodePicture(canvas))) return Fail("cannot write " + out);
    return 0;
  }
  return Fail("give a .tgn and a .png file, one of each, in the order of the conversion");
}
