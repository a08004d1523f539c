// Deflate and inflate where there is no zlib (the page): Debian's stb, header-only, builds
// with Emscripten offline. Raw deflate streams, as zlib's with a window bits of -15 makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `in` deflated into out; false when it cannot be.
bool StbDeflateRaw(const uint8_t* in, size_t size, std::vector<uint8_t>& out);
// A raw deflate stream inflated into out, which it may not make longer than `limit` bytes.
bool StbInflateRaw(const uint8_t* in, size_t size, size_t limit, std::vector<uint8_t>& out);
// A zlib stream (header, deflate, checksum) of `in`, for a PNG's data.
bool StbZlib(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
