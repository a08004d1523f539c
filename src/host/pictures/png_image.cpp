#include "host/pictures/png_image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct File {
  FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

// libpng reports through these: an error ends the call it happened in by a long jump back to
// its setjmp, so every function below that calls libpng has plain locals only (no destructor
// to skip); what they need is made by their callers first. Warnings are not ours to print.
struct Messages {
  std::string error;
  std::string warning;  // the last; a header out of the limits is told by a warning first
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  static_cast<Messages*>(png_get_error_ptr(png))->error = message ? message : "";
  png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
  static_cast<Messages*>(png_get_error_ptr(png))->warning = message ? message : "";
}

struct Memory {
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
  std::vector<uint8_t>* out = nullptr;
};

void ReadMemory(png_structp png, png_bytep into, png_size_t n) {
  auto* m = static_cast<Memory*>(png_get_io_ptr(png));
  if (m->size - m->at < n) png_error(png, "the file ends early");
  std::memcpy(into, m->data + m->at, n);
  m->at += n;
}

void WriteMemory(png_structp png, png_bytep from, png_size_t n) {
  static_cast<Memory*>(png_get_io_ptr(png))
      ->out->insert(static_cast<Memory*>(png_get_io_ptr(png))->out->end(), from, from + n);
}

void FlushMemory(png_structp) {}

// f, or the memory when f is null.
bool WriteAll(png_structp png, png_infop info, FILE* f, Memory* memory, const uint8_t* pixels, int width,
              int height, uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (f) {
    png_init_io(png, f);
  } else {
    png_set_write_fn(png, memory, WriteMemory, FlushMemory);
  }
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (size_t i = 0; i < 16; ++i) pal[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  png_set_PLTE(png, info, pal, 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[x] = pixels[size_t(y) * size_t(width) + size_t(x)] & 15;
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

// The header, with the transforms to 8-bit RGB; the size, whether rows come in passes, and
// the bytes of a row.
bool ReadHeader(png_structp png, png_infop info, FILE* f, Memory* memory, png_uint_32& width,
                png_uint_32& height, int& passes, size_t& rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (f) {
    png_init_io(png, f);
  } else {
    png_set_read_fn(png, memory, ReadMemory);
  }
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_packing(png);
  passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  rowBytes = png_get_rowbytes(png, info);
  return true;
}

// Reads `count` rows of every pass (the first `count` rows of the image when it has one
// pass), row y into rows[y] where y < kept, into scratch where not.
bool ReadRows(png_structp png, int passes, png_uint_32 count, png_bytepp rows, png_uint_32 kept,
              png_bytep scratch) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int p = 0; p < passes; ++p) {
    for (png_uint_32 y = 0; y < count; ++y) png_read_row(png, y < kept ? rows[y] : scratch, nullptr);
  }
  return true;
}

}  // namespace

bool WritePalettePng(const std::string& path, const uint8_t* pixels, int width, int height,
                     std::string& error) {
  File file;
  file.f = std::fopen(path.c_str(), "wb");
  if (!file.f) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  Messages messages;
  std::vector<uint8_t> row(static_cast<size_t>(width));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  bool ok = WriteAll(png, info, file.f, nullptr, pixels, width, height, row.data());
  png_destroy_write_struct(&png, &info);
  if (!ok || std::fflush(file.f) != 0 || std::ferror(file.f)) {
    error = "cannot write " + path + (ok ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  int rc = std::fclose(file.f);
  file.f = nullptr;
  if (rc != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

namespace {

// What an interlaced image may keep of its rows: the rows it keeps are all there at once.
constexpr size_t kMaxKeptBytes = size_t(64) << 20;
// And how many pixels one may hold: all of them are decoded.
constexpr uint64_t kMaxInterlacedPixels = uint64_t(100) << 20;

// After the signature: from f, or from the memory when f is null.
PngRead ReadTopLeft(FILE* f, Memory* memory, const std::string& name, int maxWidth, int maxHeight,
                    RgbImage& kept, int& fullWidth, int& fullHeight, std::string& error) {
  Messages messages;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return PngRead::Damaged;
  }
  // libpng's own limit (a million pixels either way) stands: a row of that is a few MB.
  png_uint_32 width = 0, height = 0;
  int passes = 1;
  size_t rowBytes = 0;
  PngRead result = PngRead::Ok;
  if (!ReadHeader(png, info, f, memory, width, height, passes, rowBytes)) {
    const std::string said = messages.error + " " + messages.warning;
    result = said.find("exceeds user limit") != std::string::npos ||
                     said.find("exceeds application limits") != std::string::npos
                 ? PngRead::TooLarge
                 : PngRead::Damaged;
  } else if (rowBytes != size_t(width) * 3) {
    messages.error = "unsupported layout";
    result = PngRead::Damaged;
  }
  const png_uint_32 keepW = std::min<png_uint_32>(width, png_uint_32(std::max(0, maxWidth)));
  const png_uint_32 keepH = std::min<png_uint_32>(height, png_uint_32(std::max(0, maxHeight)));
  if (result == PngRead::Ok && passes > 1 &&
      (size_t(keepH) * rowBytes > kMaxKeptBytes || uint64_t(width) * height > kMaxInterlacedPixels)) {
    result = PngRead::TooLarge;
  }
  std::vector<uint8_t> rowsKept, scratch;
  std::vector<png_bytep> rows;
  if (result == PngRead::Ok) {
    rowsKept.assign(size_t(keepH) * rowBytes, 0);
    scratch.assign(rowBytes, 0);
    rows.resize(keepH);
    for (size_t y = 0; y < keepH; ++y) rows[y] = &rowsKept[y * rowBytes];
    // One pass: the rows after the kept ones are never read. In passes: all of them.
    if (!ReadRows(png, passes, passes > 1 ? height : keepH, rows.data(), keepH, scratch.data())) {
      result = PngRead::Damaged;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (result == PngRead::TooLarge) {
    error = name + " is too large (" +
            (width ? std::to_string(width) + " x " + std::to_string(height) + " pixels"
                   : std::string("larger than a million pixels either way")) +
            (passes > 1 ? ", interlaced" : "") + ")";
  } else if (result == PngRead::Damaged) {
    error = name + " is a damaged PNG file";
  }
  if (result != PngRead::Ok) return result;
  kept.width = int(keepW);
  kept.height = int(keepH);
  kept.rgb.resize(size_t(keepW) * keepH * 3);
  for (size_t y = 0; y < keepH; ++y) {
    std::memcpy(&kept.rgb[y * keepW * 3], rows[y], size_t(keepW) * 3);
  }
  fullWidth = int(width);
  fullHeight = int(height);
  return PngRead::Ok;
}

}  // namespace

PngRead ReadPngTopLeft(const std::string& path, int maxWidth, int maxHeight, RgbImage& kept, int& fullWidth,
                       int& fullHeight, std::string& error) {
  File file;
  file.f = std::fopen(path.c_str(), "rb");
  if (!file.f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return PngRead::Damaged;
  }
  unsigned char sig[8];
  if (std::fread(sig, 1, 8, file.f) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
    error = path + " is not a PNG file";
    return PngRead::NotPng;
  }
  return ReadTopLeft(file.f, nullptr, path, maxWidth, maxHeight, kept, fullWidth, fullHeight, error);
}

PngRead ReadPngTopLeft(const std::vector<uint8_t>& bytes, const std::string& name, int maxWidth,
                       int maxHeight, RgbImage& kept, int& fullWidth, int& fullHeight, std::string& error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    error = name + " is not a PNG file";
    return PngRead::NotPng;
  }
  Memory memory{bytes.data(), bytes.size(), 8, nullptr};
  return ReadTopLeft(nullptr, &memory, name, maxWidth, maxHeight, kept, fullWidth, fullHeight, error);
}

namespace {

// The whole image, when it is no larger than kMaxPngSide either way.
bool Whole(PngRead read, const std::string& name, RgbImage& image, int fullWidth, int fullHeight,
           std::string& error) {
  if (read == PngRead::Ok && (fullWidth > image.width || fullHeight > image.height)) {
    error = name + " is too large: at most " + std::to_string(kMaxPngSide) + " x " +
            std::to_string(kMaxPngSide) + " pixels";
    read = PngRead::TooLarge;
  }
  if (read != PngRead::Ok) image = RgbImage{};
  return read == PngRead::Ok;
}

}  // namespace

bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& error) {
  int w = 0, h = 0;
  const PngRead read = ReadPngTopLeft(path, kMaxPngSide, kMaxPngSide, image, w, h, error);
  return Whole(read, path, image, w, h, error);
}

bool ReadPngRgb(const std::vector<uint8_t>& bytes, const std::string& name, RgbImage& image,
                std::string& error) {
  int w = 0, h = 0;
  const PngRead read = ReadPngTopLeft(bytes, name, kMaxPngSide, kMaxPngSide, image, w, h, error);
  return Whole(read, name, image, w, h, error);
}

bool EncodePalettePng(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out,
                      std::string& error) {
  Messages messages;
  std::vector<uint8_t> row(static_cast<size_t>(width));
  out.clear();
  Memory memory{nullptr, 0, 0, &out};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  bool ok = WriteAll(png, info, nullptr, &memory, pixels, width, height, row.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) error = "cannot make the PNG: " + messages.error;
  return ok;
}
