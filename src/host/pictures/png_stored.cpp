/*
 * Builds an indexed PNG in memory, byte by byte, with no image library. Chunk frames each part
 * with its length and CRC, and the encoder appends signature, header, palette, data and end in the
 * order the format demands. The data is either deflated by the caller's function or wrapped here
 * in uncompressed blocks with their own checksum.
 */
#include "host/pictures/png_stored.h"

#include "platform/palette.h"

namespace {

uint32_t Crc(const uint8_t* p, size_t n, uint32_t crc = 0) {
  // This inversion undoes the one at the return, so an earlier result passed as crc carries on
  // over further bytes.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  // Most significant byte first, as PNG wants: 626 goes out as 00 00 02 72.
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, uint32_t(data.size()));
  // Taken after the length is written, since the CRC covers the type and the data but not the
  // length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc(out.data() + start, out.size() - start));
}

}  // namespace

bool EncodeStoredPalettePng(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out,
                            std::string& error, ZlibStream zlib) {
  if (width <= 0 || height <= 0 || width > 65535) {
    error = "no PNG of " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  out.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  std::vector<uint8_t> header;
  Put32(header, uint32_t(width));
  Put32(header, uint32_t(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits of palette index a pixel
  Chunk(out, "IHDR", header);
  std::vector<uint8_t> palette;
  for (const Rgb& c : kPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
  Chunk(out, "PLTE", palette);
  if (zlib) {
    // Each row its filter byte (none) and its indices, deflated as one.
    std::vector<uint8_t> rows;
    rows.reserve((size_t(width) + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
      rows.push_back(0);
      for (int x = 0; x < width; ++x) rows.push_back(pixels[size_t(y) * size_t(width) + size_t(x)] & 15);
    }
    std::vector<uint8_t> z;
    if (!zlib(rows, z)) {
      error = "the PNG's data could not be deflated";
      return false;
    }
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return true;
  }
  // zlib around deflate's stored blocks, a row (its filter byte first) in each.
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  const size_t row = size_t(width) + 1;
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> line(row, 0);
    for (int x = 0; x < width; ++x) line[size_t(x) + 1] = pixels[size_t(y) * size_t(width) + size_t(x)] & 15;
    z.push_back(y == height - 1 ? 1 : 0);
    // The block's length and its complement, low byte first: a width of 626 makes a row of 627, so
    // 73 02 8C FD.
    z.insert(z.end(), {uint8_t(row), uint8_t(row >> 8), uint8_t(~row), uint8_t(~row >> 8)});
    z.insert(z.end(), line.begin(), line.end());
    for (uint8_t v : line) {
      // Adler-32 runs over the filter bytes and indices, not the block headers; the modulus keeps
      // both sums within 16 bits for the packing below.
      a = (a + v) % 65521;
      b = (b + a) % 65521;
    }
  }
  Put32(z, (b << 16) | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return true;
}
