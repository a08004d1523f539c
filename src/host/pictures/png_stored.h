// An indexed PNG written without libpng, for where there is none (the page): its data stored,
// not compressed, or deflated by the zlib stream maker given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The zlib stream (header, deflate, checksum) of `in`; false when it cannot be made.
using ZlibStream = bool (*)(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);

// width x height colour indices (of the one palette) as the bytes of an indexed PNG.
bool EncodeStoredPalettePng(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out,
                            std::string& error, ZlibStream zlib = nullptr);
