/*
 * Writes palette images to PNG files and reads PNG files back as 8-bit RGB, both through libpng.
 * The two public functions own the file, the buffers and the libpng structs, and hand them to
 * small helpers that make the calls which can fail. An error inside libpng lands in OnError, which
 * keeps the message and jumps back into the running helper; that returns false, and the public
 * function frees the structs and words the error.
 */
#include "host/png_image.h"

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
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  // The text is copied before the jump, which abandons libpng's stack frames and whatever buffer
  // the message was built in. Returning instead is not allowed: libpng expects its error handler
  // never to come back.
  static_cast<Messages*>(png_get_error_ptr(png))->error = message ? message : "";
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

bool WriteAll(png_structp png, png_infop info, FILE* f, const uint8_t* pixels, int width, int height,
              uint8_t* row) {
  // Each helper sets the jump anew, because a jump into a helper that has already returned would
  // be undefined. An error in the calls below comes back here with a nonzero value.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (size_t i = 0; i < 16; ++i) pal[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  png_set_PLTE(png, info, pal, 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // The mask keeps every index inside the 16 palette entries set above.
    for (int x = 0; x < width; ++x) row[x] = pixels[size_t(y) * size_t(width) + size_t(x)] & 15;
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

// The header, with the transforms to 8-bit RGB; the size and the bytes of a row.
bool ReadHeader(png_structp png, png_infop info, FILE* f, png_uint_32& width, png_uint_32& height,
                size_t& rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  // The caller has already read the 8 signature bytes to check them, so libpng must not look for
  // them again.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_packing(png);
  png_set_interlace_handling(png);
  // Has to follow the transforms: only then does the row size describe the converted pixels, so
  // that a palette image 100 wide reports 300 bytes.
  png_read_update_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadPixels(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reading on to the end chunk makes a file cut off after its last row fail too.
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
  // Covers both failures, since info stays null when png could not be made.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  bool ok = WriteAll(png, info, file.f, pixels, width, height, row.data());
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at the flush or the close, so a full disk can show up
  // as late as that; both are checked before success is reported.
  if (!ok || std::fflush(file.f) != 0 || std::ferror(file.f)) {
    error = "cannot write " + path + (ok ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  int rc = std::fclose(file.f);
  // Keeps File's destructor from closing the stream a second time.
  file.f = nullptr;
  if (rc != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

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
  bool ok = ReadHeader(png, info, file.f, width, height, rowBytes);
  // The row pointers below are spaced 3 bytes a pixel, so any other row size would make libpng
  // write outside its row.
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
    bool tooLarge = messages.error.find("exceeds user limit") != std::string::npos;
    error = tooLarge ? path + " is too large: at most " + std::to_string(kMaxPngSide) + " x " +
                           std::to_string(kMaxPngSide) + " pixels"
                     : path + " is a damaged PNG file";
    // No half-decoded picture is handed back; the earlier failures return with image untouched.
    image = RgbImage{};
  }
  return ok;
}
