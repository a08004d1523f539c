// The menu row: the 28 lines it can show and their drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum MenuLineId : uint8_t {
  mlBlank = 0,
  mlMain = 1,
  mlColorTarget = 2,
  mlPalette = 3,
  mlFiles = 4,
  mlLoadSave = 5,
  mlRectangle = 6,
  mlLine = 7,
  mlCircle = 8,
  mlText = 9,
  mlTextPrompt = 10,
  mlPixel = 11,
  mlFont = 12,
  mlDirection = 13,
  mlSize = 14,
  mlPen = 15,
  mlLineSettings = 16,
  mlLineStyle = 17,
  mlThickness = 18,
  mlStyleSettings = 19,
  mlLinePattern = 20,
  mlPatternPrompt = 21,
  mlFillSettings = 22,
  mlFillPattern = 23,
  mlFilePrompt = 24,
  mlArcStartPrompt = 25,
  mlArcEndPrompt = 26,
  mlReady = 27,
};

// Where a press on the menu row acts on an item: x from lo to hi, both included.
struct HitRange {
  uint16_t lo;
  uint16_t hi;
  bool Holds(uint16_t x) const { return x >= lo && x <= hi; }
};

struct MenuLineDef {
  std::string text;
  std::vector<HitRange> items;
};

// The text of a line, in code page 865 (empty for mlBlank and mlPalette).
const std::string& MenuLineText(MenuLineId id);
// The hit ranges of a line's items, in the order they stand on the row (for the palette
// line: "(Menu)", then colours 0 to 15).
const std::vector<HitRange>& MenuLineItems(MenuLineId id);
HitRange MenuLineItem(MenuLineId id, size_t n);

void ShowMenuLine(MenuLineId id);

// The line the menu row should go back to when something drawn over it is done: the line
// of the innermost menu running now.
MenuLineId ActiveMenuLine();
void PushActiveMenuLine(MenuLineId id);
void PopActiveMenuLine();
