// Stroked fonts 1 to 4, loaded at run time from the driver directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct StrokePoint {
  int8_t x;
  int8_t y;
  bool penUp;  // starts a new stroke
};

struct StrokeGlyph {
  bool present = false;
  int8_t left = 0;
  int8_t right = 0;
  std::vector<StrokePoint> points;
};

struct StrokedFont {
  std::string name;
  int capTop = 0;  // font units, y grows downwards
  int baseline = 0;
  int scalePercent = 100;
  StrokeGlyph glyphs[256];
};

// Parses a font file; nothing on any damage (short file, bad offsets, bad counts).
std::optional<StrokedFont> ParseStrokedFont(const std::vector<uint8_t>& bytes);
