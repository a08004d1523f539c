#include "host/pictures/png_image.h"

#include <png.h>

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

// The header, with the transforms to 8-bit RGB; the size and the bytes of a row.
bool ReadHeader(png_structp png, png_infop info, FILE* f, Memory* memory, png_uint_32& width,
                png_uint_32& height, size_t& rowBytes) {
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
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadPixels(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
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

// After the signature: from f, or from the memory when f is null.
bool ReadImage(FILE* f, Memory* memory, const std::string& name, RgbImage& image, std::string& error) {
  Messages messages;
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  // Far larger than any picture, yet a damaged header cannot ask for gigabytes.
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_uint_32 width = 0, height = 0;
  size_t rowBytes = 0;
  bool ok = ReadHeader(png, info, f, memory, width, height, rowBytes);
  if (ok && rowBytes == size_t(width) * 3) {
    image.width = int(width);
    image.height = int(height);
    image.rgb.assign(size_t(width) * height * 3, 0);
    rows.resize(height);
    for (size_t y = 0; y < height; ++y) rows[y] = &image.rgb[y * width * 3];
    ok = ReadPixels(png, rows.data());
  } else if (ok) {
    messages.error = "unsupported layout";
    ok = false;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    const std::string said = messages.error + " " + messages.warning;
    bool tooLarge = said.find("exceeds user limit") != std::string::npos ||
                    said.find("exceeds application limits") != std::string::npos;
    error = tooLarge ? name + " is too large: at most " + std::to_string(kMaxPngSide) + " x " +
                           std::to_string(kMaxPngSide) + " pixels"
                     : name + " is a damaged PNG file";
    image = RgbImage{};
  }
  return ok;
}

}  // namespace

bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& error) {
  File file;
  file.f = std::fopen(path.c_str(), "rb");
  if (!file.f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  unsigned char sig[8];
  if (std::fread(sig, 1, 8, file.f) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
    error = path + " is not a PNG file";
    return false;
  }
  return ReadImage(file.f, nullptr, path, image, error);
}

bool ReadPngRgb(const std::vector<uint8_t>& bytes, const std::string& name, RgbImage& image,
                std::string& error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    error = name + " is not a PNG file";
    return false;
  }
  Memory memory{bytes.data(), bytes.size(), 8, nullptr};
  return ReadImage(nullptr, &memory, name, image, error);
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
