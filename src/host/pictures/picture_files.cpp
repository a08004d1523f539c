#include "host/pictures/picture_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files/picture_format.h"
#include "platform/dos_files.h"
#include "platform/graphics.h"
#include "platform/palette.h"
#include "screen/geometry.h"

namespace fs = std::filesystem;

namespace {

uint8_t Nearest(uint8_t r, uint8_t g, uint8_t b) {
  uint8_t best = 0;
  long bestD = -1;
  for (size_t i = 0; i < 16; ++i) {
    long dr = long(r) - kPalette[i].r, dg = long(g) - kPalette[i].g, db = long(b) - kPalette[i].b;
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = uint8_t(i);
    }
  }
  return best;
}

// The largest PNG read: the pixel limit's worth of RGBA, far more than any real file needs.
constexpr size_t kMaxPngBytes = size_t(kMaxPngSide) * kMaxPngSide * 4 + 65536;

}  // namespace

std::vector<uint8_t> CanvasFromImage(const RgbImage& image) {
  std::vector<uint8_t> canvas(kPictureWords, 0);
  const bool shot = image.width == Graphics::kWidth && image.height == Graphics::kHeight;
  const int ox = shot ? kCanvasLeft : 0, oy = shot ? kCanvasTop : 0;
  for (int y = 0; y < kPictureHeight && oy + y < image.height; ++y) {
    for (int x = 0; x < kPictureWidth && ox + x < image.width; ++x) {
      const uint8_t* p = &image.rgb[(size_t(oy + y) * size_t(image.width) + size_t(ox + x)) * 3];
      canvas[size_t(y) * kPictureWidth + size_t(x)] = Nearest(p[0], p[1], p[2]);
    }
  }
  return canvas;
}

bool ReadLimited(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
  const bool in = path == "-";
  int fd = in ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (!in) {
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error = path + (S_ISDIR(st.st_mode) ? " is a directory" : " is not a regular file");
      ::close(fd);
      return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (uint64_t(st.st_size) > limit) {
      error = path + " is too long (" + std::to_string(st.st_size) + " bytes, at most " +
              std::to_string(limit) + ")";
      ::close(fd);
      return false;
    }
  }
  bytes.clear();
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      if (!in) ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > limit) {
      error = path + " is too long (more than " + std::to_string(limit) + " bytes)";
      if (!in) ::close(fd);
      return false;
    }
  }
  if (!in) ::close(fd);
  return true;
}

bool ReadPngCanvas(const std::string& path, std::vector<uint8_t>& canvas, std::string& error) {
  std::vector<uint8_t> bytes;
  RgbImage image;
  if (!ReadLimited(path, kMaxPngBytes, bytes, error) || !ReadPngRgb(bytes, path, image, error)) return false;
  canvas = CanvasFromImage(image);
  return true;
}

bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& canvas, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadLimited(path, kMaxPngBytes, bytes, error)) return false;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0) {
    RgbImage image;
    if (!ReadPngRgb(bytes, path, image, error)) return false;
    canvas = CanvasFromImage(image);
    return true;
  }
  if (bytes.size() > kPictureBytes) {
    error = path + " is too long for a picture (" + std::to_string(bytes.size()) + " bytes, at most " +
            std::to_string(kPictureBytes) + ")";
    return false;
  }
  if (bytes.size() % 2 != 0) {
    error = path + " is damaged: a picture file has an even length";
    return false;
  }
  canvas = DecodePicture(bytes);
  return true;
}
