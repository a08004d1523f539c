/*
 * Turns picture files, from a path or standard input, into a Canvas of colour indices.
 * ReadPictureFile looks at the first bytes: a PNG signature leads through ReadPngTopLeft and
 * CanvasFromImage, which matches each pixel to the palette; otherwise the size must be exactly
 * kPictureBytes and DecodePicture does the work. Paths are checked to be regular files before
 * their contents are used, and standard input is read whole into memory under a limit. Failures
 * return false, or a PngRead other than Ok, with a message in error.
 */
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

// Compares squared distances in RGB, which order the colours as the true distances would, without
// a root. Only a strictly smaller distance replaces the best, so on a tie the lower index wins.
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

// The most read of standard input, where a PNG cannot be read a row at a time from the file.
constexpr size_t kMaxStdinBytes = size_t(256) << 20;

// A regular file opened for reading (never a FIFO, which would block, nor a directory); -1
// with a message.
int OpenRegular(const std::string& path, std::string& error) {
  // O_NONBLOCK keeps the open itself from waiting on a FIFO for a writer; it is taken off again
  // once the file proves regular.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + (S_ISDIR(st.st_mode) ? " is a directory" : " is not a regular file");
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool IsPng(const uint8_t* b, size_t n) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return n >= 8 && std::memcmp(b, kSignature, 8) == 0;
}

// The Canvas of a PNG's top-left part (or of a 640 x 480 screenshot).
bool CanvasOfPng(PngRead read, const RgbImage& kept, int fullWidth, int fullHeight,
                 std::vector<uint8_t>& canvas) {
  if (read != PngRead::Ok) return false;
  canvas = CanvasFromImage(kept, fullWidth, fullHeight);
  return true;
}

// What a picture file of n bytes must be when it is no PNG.
bool PictureSize(const std::string& path, uint64_t n, std::string& error) {
  if (n == kPictureBytes) return true;
  error = path + " is neither a PNG nor a Malerik picture (a .tgn of " + std::to_string(kPictureBytes) +
          " bytes): it has " + std::to_string(n) + " bytes";
  return false;
}

}  // namespace

std::vector<uint8_t> CanvasFromImage(const RgbImage& image, int fullWidth, int fullHeight) {
  std::vector<uint8_t> canvas(kPictureWords, 0);
  // Decided by the full size, not that of the kept part: a 1000 x 800 PNG also arrives here as 640
  // x 480 pixels, but is cut from its corner and not from the Canvas area.
  const bool shot = fullWidth == Graphics::kWidth && fullHeight == Graphics::kHeight;
  const int ox = shot ? kCanvasLeft : 0, oy = shot ? kCanvasTop : 0;
  for (int y = 0; y < kPictureHeight && oy + y < image.height; ++y) {
    for (int x = 0; x < kPictureWidth && ox + x < image.width; ++x) {
      const uint8_t* p = &image.rgb[(size_t(oy + y) * size_t(image.width) + size_t(ox + x)) * 3];
      canvas[size_t(y) * kPictureWidth + size_t(x)] = Nearest(p[0], p[1], p[2]);
    }
  }
  return canvas;
}

std::vector<uint8_t> CanvasFromImage(const RgbImage& image) {
  return CanvasFromImage(image, image.width, image.height);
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
    // Checked after each read as well, since standard input has no size to ask for and a file may
    // grow. bytes may by then exceed the limit by up to one buffer.
    if (bytes.size() > limit) {
      error = path + " is too long (more than " + std::to_string(limit) + " bytes)";
      if (!in) ::close(fd);
      return false;
    }
  }
  if (!in) ::close(fd);
  return true;
}

PngRead PngCanvas(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint8_t>& canvas,
                  std::string& error) {
  RgbImage kept;
  int w = 0, h = 0;
  // Asks for a full screen's width and height, more than the Canvas, because in a screenshot the
  // Canvas starts at kCanvasLeft, kCanvasTop.
  const PngRead read = ReadPngTopLeft(bytes, name, Graphics::kWidth, Graphics::kHeight, kept, w, h, error);
  CanvasOfPng(read, kept, w, h, canvas);
  return read;
}

bool ReadPngCanvas(const std::string& path, std::vector<uint8_t>& canvas, std::string& error) {
  if (path == "-") {
    std::vector<uint8_t> bytes;
    return ReadLimited(path, kMaxStdinBytes, bytes, error) &&
           PngCanvas(bytes, path, canvas, error) == PngRead::Ok;
  }
  std::string why;
  // Opened only to turn away directories and FIFOs; ReadPngTopLeft takes the path and opens the
  // file itself.
  const int fd = OpenRegular(path, why);
  if (fd < 0) {
    error = why;
    return false;
  }
  ::close(fd);
  RgbImage kept;
  int w = 0, h = 0;
  const PngRead read = ReadPngTopLeft(path, Graphics::kWidth, Graphics::kHeight, kept, w, h, error);
  return CanvasOfPng(read, kept, w, h, canvas);
}

bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& canvas, std::string& error) {
  if (path == "-") {
    std::vector<uint8_t> bytes;
    // Standard input may be a pipe, which cannot be read again from its start, so all of it is
    // held before the format is decided.
    if (!ReadLimited(path, kMaxStdinBytes, bytes, error)) return false;
    if (IsPng(bytes.data(), bytes.size())) return PngCanvas(bytes, path, canvas, error) == PngRead::Ok;
    if (!PictureSize(path, bytes.size(), error)) return false;
    canvas = DecodePicture(bytes);
    return true;
  }
  const int fd = OpenRegular(path, error);
  if (fd < 0) return false;
  uint8_t head[8];
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  ::close(fd);
  // n is -1 when the read failed, and would become a huge size_t without the first test. A file
  // under 8 bytes is no PNG and goes on to the size check.
  if (n > 0 && IsPng(head, size_t(n))) {
    RgbImage kept;
    int w = 0, h = 0;
    const PngRead read = ReadPngTopLeft(path, Graphics::kWidth, Graphics::kHeight, kept, w, h, error);
    return CanvasOfPng(read, kept, w, h, canvas);
  }
  if (!sized || !PictureSize(path, uint64_t(st.st_size), error)) return false;
  std::vector<uint8_t> bytes;
  if (!ReadLimited(path, kPictureBytes, bytes, error)) return false;
  // ReadLimited only sets an upper bound, so a file that shrank since fstat would pass it;
  // DecodePicture gets exactly kPictureBytes.
  if (!PictureSize(path, bytes.size(), error)) return false;
  canvas = DecodePicture(bytes);
  return true;
}
