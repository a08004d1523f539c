// The tool dispatcher: one drag of the current tool on the Canvas.
#pragma once

#include <cstdint>

enum ToolCode : uint8_t {
  toolQuit = 0,
  toolPixel = 1,
  toolLine = 2,
  toolRectangle = 3,
  toolCircle = 4,
  toolFreehand = 5,
  toolEchoRectangle = 6,
  toolFan = 7,
  toolPenStamp = 8,
  toolStar = 9,
  toolFilledRectangle = 11,
  toolFilledCircle = 22,
  toolArc = 24,
};

void RunTool(uint8_t tool);
