// The one record of drawing settings that the menus write and the tools read.
#pragma once

#include <cstdint>

struct DrawingStateRecord {
  uint16_t ForeColor;
  uint16_t BackColor;
  uint16_t TextFont;
  uint16_t TextDirection;
  uint16_t TextSize;
  uint16_t LineStyle;
  uint16_t LinePattern;
  uint16_t LineThickness;
  uint16_t FillPattern;
  uint16_t ArcStart;
  uint16_t ArcEnd;
  uint8_t PenChar;
  uint8_t CurrentTool;
  uint8_t CircleMode;
};

extern DrawingStateRecord DrawingState;

void SetDefaults();
