// The graphics library's built-in 8 x 8 font, in code page 865 order; one byte a row, the
// most significant bit the leftmost pixel. Generated at build time from Debian's console font.
#pragma once

extern const unsigned char kBitmapFont8x8[256][8];
