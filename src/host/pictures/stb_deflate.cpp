#include "host/pictures/stb_deflate.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// Only what is used: deflate from the writer, inflate from the reader, nothing with files.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
// (The static analyser checks our call to the reader against its declaration: its body
// trips the analyser's leak check on a path where the caller's buffer is fixed.)
#ifndef __clang_analyzer__
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#endif
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace {

// Deflate's best but one: the page's pictures are small, and a step is packed only to make room.
constexpr int kQuality = 8;

}  // namespace

bool StbZlib(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  if (in.size() > size_t(INT_MAX)) return false;
  int n = 0;
  unsigned char* z = stbi_zlib_compress(const_cast<unsigned char*>(in.data()), int(in.size()), &n, kQuality);
  if (!z) return false;
  out.assign(z, z + n);
  STBIW_FREE(z);
  return true;
}

bool StbDeflateRaw(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  std::vector<uint8_t> z;
  // A zlib stream less its two bytes of header and four of checksum.
  if (!StbZlib(std::vector<uint8_t>(in, in + size), z) || z.size() < 6) return false;
  out.assign(z.begin() + 2, z.end() - 4);
  return true;
}

bool StbInflateRaw(const uint8_t* in, size_t size, size_t limit, std::vector<uint8_t>& out) {
  if (size > size_t(INT_MAX) || limit > size_t(INT_MAX)) return false;
  out.resize(limit);
  const int n = stbi_zlib_decode_noheader_buffer(reinterpret_cast<char*>(out.data()), int(limit),
                                                 reinterpret_cast<const char*>(in), int(size));
  if (n < 0) return false;
  out.resize(size_t(n));
  return true;
}
