// An indexed PNG with its data stored, not compressed: for where there is no zlib (the page).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// width x height colour indices (of the one palette) as the bytes of an indexed PNG.
bool EncodeStoredPalettePng(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out,
                            std::string& error);
