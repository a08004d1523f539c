/*
 * Plain functions that pass the program's drawing and keyboard calls on to the current machine's
 * objects, keeping no state here. Starting and closing graphics also update the BIOS video mode
 * byte. A failed start or a bad style is reported only through GraphResult.
 */
#include "platform/graph.h"

#include "platform/machine.h"

namespace {
// Looked up afresh at each call, so drawing follows a change of current machine.
Graphics& G() { return Machine::Current().graphics; }
}  // namespace

void InitGraph(int16_t& driver, int16_t& mode, const std::string& path) {
  G().InitGraph(driver, mode, path);
  // 0x12 is the BIOS number for 640 x 480 in 16 colours.
  if (G().InGraphicsMode()) Machine::Current().bios.DataByte(0x49) = 0x12;
}
// Reading clears the stored result, so a second call gives 0; keep the value to test it twice.
int16_t GraphResult() { return G().GraphResult(); }
std::string GraphErrorMsg(int16_t code) { return Graphics::GraphErrorMsg(code); }
void CloseGraph() {
  G().CloseGraph();
  // Back to text mode 3, even if graphics was not active.
  Machine::Current().bios.DataByte(0x49) = 3;
}
void ClearDevice() { G().ClearDevice(); }
int16_t GetMaxX() { return int16_t(G().GetMaxX()); }
int16_t GetMaxY() { return int16_t(G().GetMaxY()); }
uint16_t GetMaxColor() { return uint16_t(G().GetMaxColor()); }
void SetColor(uint16_t color) { G().SetColor(color); }
uint16_t GetColor() { return G().GetColor(); }
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  G().SetLineStyle(style, pattern, thickness);
}
void SetWriteMode(int16_t mode) { G().SetWriteMode(mode); }
void SetFillStyle(uint16_t pattern, uint16_t color) { G().SetFillStyle(pattern, color); }
void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size) {
  G().SetTextStyle(font, direction, size);
}
void OutTextXY(int16_t x, int16_t y, const std::string& text) { G().OutTextXY(x, y, text); }
void MoveTo(int16_t x, int16_t y) { G().MoveTo(x, y); }
void LineTo(int16_t x, int16_t y) { G().LineTo(x, y); }
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { G().Line(x1, y1, x2, y2); }
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { G().Rectangle(x1, y1, x2, y2); }
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { G().Bar(x1, y1, x2, y2); }
void Circle(int16_t x, int16_t y, uint16_t radius) { G().Circle(x, y, radius); }
// Degrees run counterclockwise and may pass 0: 350 to 10 draws 20 degrees.
void Arc(int16_t x, int16_t y, int16_t start, int16_t end, uint16_t radius) {
  G().Arc(x, y, start, end, radius);
}
void FloodFill(int16_t x, int16_t y, uint16_t border) { G().FloodFill(x, y, border); }
void PutPixel(int16_t x, int16_t y, uint16_t color) { G().PutPixel(x, y, color); }
uint16_t GetPixel(int16_t x, int16_t y) { return G().GetPixel(x, y); }
void PutPixelRow(int16_t x, int16_t y, const uint8_t* colors, size_t n) { G().PutPixelRow(x, y, colors, n); }
// All n entries are written, 0 off the screen: x = -2, n = 5 gives two zeros, then columns 0 to 2.
void GetPixelRow(int16_t x, int16_t y, uint8_t* colors, size_t n) { G().GetPixelRow(x, y, colors, n); }

bool KeyPressed() { return Machine::Current().keyboard.KeyPressed(); }
uint8_t ReadKey() { return Machine::Current().keyboard.ReadKey(); }
