// The fixed screen geometry; ranges include both ends.
#pragma once

#include <cstdint>

constexpr uint16_t kCanvasLeft = 7;
constexpr uint16_t kCanvasRight = 632;
constexpr uint16_t kCanvasTop = 37;
constexpr uint16_t kCanvasBottom = 457;
// The menu row's text stands at y 471 (the screen's last row less 8); a press counts on
// its band.
constexpr int16_t kMenuRowY = 471;
constexpr uint16_t kMenuBandTop = 470;
constexpr uint16_t kMenuBandBottom = 476;
constexpr uint16_t kPointerLeft = 7;
constexpr uint16_t kPointerTop = 37;
constexpr uint16_t kPointerRight = 632;
constexpr uint16_t kPointerBottom = 476;

inline bool InMenuBand(uint16_t y) { return y >= kMenuBandTop && y <= kMenuBandBottom; }
