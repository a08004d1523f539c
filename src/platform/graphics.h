// Our graphics library: the 640 x 480, 16-colour screen and the drawing operations the
// program calls. Coordinates arrive as the program's 16-bit integers; everything is clipped to
// the screen, so no operation writes outside it whatever it is given.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/stroked_font.h"

class Host;

// A row segment of a flood fill's region.
struct FillSpan {
  int16_t y, l, r;
};

class Graphics {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  // Reads a file of the driver directory by its DOS name; nothing when it cannot be read.
  using FileReader = std::function<std::optional<std::vector<uint8_t>>(const std::string&)>;

  Graphics(Host* host, FileReader reader);

  // Graphics start and end.
  void InitGraph(int16_t& driver, int16_t& mode, const std::string& path);
  int16_t GraphResult();
  static std::string GraphErrorMsg(int16_t code);
  void CloseGraph();
  bool InGraphicsMode() const { return active_; }

  void ClearDevice();
  int GetMaxX() const { return kWidth - 1; }
  int GetMaxY() const { return kHeight - 1; }
  int GetMaxColor() const { return 15; }

  void SetColor(uint16_t color) { color_ = uint8_t(color & 15); }
  uint16_t GetColor() const { return color_; }
  void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
  void SetWriteMode(int16_t mode) { xorMode_ = (mode & 1) != 0; }
  void SetFillStyle(uint16_t pattern, uint16_t color);
  void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size);

  void OutTextXY(int x, int y, const std::string& text);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Line(int x1, int y1, int x2, int y2);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Bar(int x1, int y1, int x2, int y2);
  void Circle(int x, int y, uint16_t radius);
  void Arc(int x, int y, int16_t start, int16_t end, uint16_t radius);
  void FloodFill(int x, int y, uint16_t border);
  void PutPixel(int x, int y, uint16_t color);
  uint16_t GetPixel(int x, int y) const;
  void PutPixelRow(int x, int y, const uint8_t* colors, size_t n);
  void GetPixelRow(int x, int y, uint8_t* colors, size_t n) const;

  // What the hosts show and the dumps write.
  // Hosts: how often the screen changed so far (a count that only grows), and a whole row
  // put back as it was (undo), outside the program's drawing state.
  uint64_t ChangeCount() const { return changes_; }
  // The change count (as ChangeCount gives it) of the last change that wrote row y: a row
  // whose number is above a count read earlier was written since, so that what looks for a
  // change of the picture or the frame need not compare the rest. At first every row is.
  uint64_t RowWrittenAt(int y) const { return rowWritten_[size_t(y)]; }
  // Calls f(y) for each row from top to bottom written since the count `since`. Rows are
  // also stamped in bands, so that a look after a small change passes over most of the
  // screen a band at a time.
  template <class F>
  void ForRowsWrittenSince(uint64_t since, int top, int bottom, F&& f) const {
    for (int band = top / kBandRows; band <= bottom / kBandRows; ++band) {
      if (bandWritten_[size_t(band)] <= since) continue;
      const int last = std::min(bottom, band * kBandRows + kBandRows - 1);
      for (int y = std::max(top, band * kBandRows); y <= last; ++y) {
        if (rowWritten_[size_t(y)] > since) f(y);
      }
    }
  }
  void RestoreRow(int y, const uint8_t* colours);
  const uint8_t* Pixels() const { return pixels_.data(); }

  // Width and height in pixels of a text in the current text style (horizontal extent
  // along the reading direction, before any rotation).
  int TextWidth(const std::string& text) const;

  // Names of the files in the driver directory.
  static const char* const kDriverFile;
  static const char* const kFontFiles[5];

 private:
  void Plot(int x, int y);  // current colour and write mode, clipped
  void Set(int x, int y, uint8_t c);
  void StyledLine(int x1, int y1, int x2, int y2);
  void StraightLine(int x1, int y1, int x2, int y2);
  void PlainLine(int x1, int y1, int x2, int y2, uint8_t c);  // solid, thin, copy
  void CirclePoints(int cx, int cy, int r, const std::function<void(int, int, int, int)>& put);
  void PatternRow(int y, uint8_t* row) const;
  void PaintSpan(int y, int l, int r, const uint8_t* patternRow);
  const StrokedFont* Font(int n);
  void OutBitmapText(int x, int y, const std::string& text);
  void OutStrokedText(int x, int y, const std::string& text, const StrokedFont& f);
  void Changed();
  bool AllBlack() const;
  // (One store a pixel: drawing is what the program does most.)
  void Wrote(int y) {
    dirty_ = true;
    rowWritten_[size_t(y)] = changes_ + 1;
    bandWritten_[size_t(y) / kBandRows] = changes_ + 1;
  }
  static constexpr int kBandRows = 16;
  uint64_t changes_ = 0;
  std::array<uint64_t, kHeight> rowWritten_ = AllWritten<kHeight>();
  std::array<uint64_t, kHeight / kBandRows> bandWritten_ = AllWritten<kHeight / kBandRows>();
  template <size_t N>
  static std::array<uint64_t, N> AllWritten() {
    std::array<uint64_t, N> a{};
    a.fill(1);
    return a;
  }

  Host* host_;
  FileReader reader_;
  std::vector<uint8_t> pixels_;
  bool active_ = false;
  int16_t result_ = 0;
  std::string path_;

  uint8_t color_ = 15;
  bool xorMode_ = false;
  uint16_t linePattern_ = 0xFFFF;
  int thickness_ = 1;
  uint8_t fillPattern_[8] = {};
  uint8_t fillColor_ = 15;
  int font_ = 0;
  int direction_ = 0;
  int size_ = 1;
  int cpX_ = 0;
  int cpY_ = 0;
  bool dirty_ = false;

  std::unique_ptr<StrokedFont> fonts_[5];
  // FloodFill's working memory, kept between fills.
  std::vector<uint64_t> closed_;
  std::vector<FillSpan> spans_;
  bool fontTried_[5] = {};
};
