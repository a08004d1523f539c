// The graphics operations as the program calls them, on the current machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

void InitGraph(int16_t& driver, int16_t& mode, const std::string& path);
int16_t GraphResult();
std::string GraphErrorMsg(int16_t code);
void CloseGraph();
void ClearDevice();
int16_t GetMaxX();
int16_t GetMaxY();
uint16_t GetMaxColor();
void SetColor(uint16_t color);
uint16_t GetColor();
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
void SetWriteMode(int16_t mode);
void SetFillStyle(uint16_t pattern, uint16_t color);
void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size);
void OutTextXY(int16_t x, int16_t y, const std::string& text);
void MoveTo(int16_t x, int16_t y);
void LineTo(int16_t x, int16_t y);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Circle(int16_t x, int16_t y, uint16_t radius);
void Arc(int16_t x, int16_t y, int16_t start, int16_t end, uint16_t radius);
void FloodFill(int16_t x, int16_t y, uint16_t border);
void PutPixel(int16_t x, int16_t y, uint16_t color);
uint16_t GetPixel(int16_t x, int16_t y);
// n pixels of a row from (x, y) rightwards at once, as n calls of PutPixel or GetPixel would
// set or read them: what loading, saving and printing a picture do.
void PutPixelRow(int16_t x, int16_t y, const uint8_t* colors, size_t n);
void GetPixelRow(int16_t x, int16_t y, uint8_t* colors, size_t n);

// Run-time keyboard services.
bool KeyPressed();
uint8_t ReadKey();
