// Malerik's icon, drawn as 16 x 16 pixels in the program's own colours, so that it is sharp at
// 16 pixels and at every whole multiple (32, 48, 128, 256): a Canvas in its red frame with a
// yellow stroke, a blue circle and a white pen.
#pragma once

#include <cstdint>

inline constexpr int kIconSize = 16;

// One character a pixel: '.' transparent, then the colour index in hex.
inline constexpr const char* kIcon[kIconSize] = {
    "................",  //
    ".ffffffffffffff.",  //
    ".f444444444444f.",  //
    ".f400000000004f.",  //
    ".f4000000000f4f.",  //
    ".f400e00000ff4f.",  //
    ".f4000e000ff04f.",  //
    ".f40000e0ff004f.",  //
    ".f400000ef0004f.",  //
    ".f4011000e0004f.",  //
    ".f41001000e004f.",  //
    ".f410010000e04f.",  //
    ".f400110000004f.",  //
    ".f444444444444f.",  //
    ".ffffffffffffff.",  //
    "................",  //
};

// The colour index of a pixel of the icon, or -1 where it is transparent.
inline int IconPixel(int x, int y) {
  char c = kIcon[y][x];
  if (c == '.') return -1;
  return c <= '9' ? c - '0' : c - 'a' + 10;
}
