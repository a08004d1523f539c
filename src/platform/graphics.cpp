#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/host.h"

const char* const Graphics::kDriverFile = "VGA.DRV";
const char* const Graphics::kFontFiles[5] = {"", "TRIPLEX.FNT", "SMALL.FNT", "SANS.FNT", "GOTHIC.FNT"};

namespace {

// Line styles 0..3: solid, dotted, centre line, dashed.
constexpr uint16_t kLinePatterns[4] = {0xFFFF, 0xCCCC, 0xF8E4, 0xF8F8};

// Fill patterns 0..11, 8 rows of 8 pixels, the most significant bit leftmost.
constexpr uint8_t kFillPatterns[12][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},                          // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83},  // heavy slashes
    {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},  // heavy backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // light hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // heavy cross-hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleaving lines
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // widely spaced dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // closely spaced dots
};

}  // namespace

Graphics::Graphics(Host* host, FileReader reader)
    : host_(host), reader_(std::move(reader)), pixels_(size_t(kWidth) * kHeight, 0) {
  SetFillStyle(1, 15);
}

// --- Graphics start ---------------------------------------------------------------------

void Graphics::InitGraph(int16_t& driver, int16_t& mode, const std::string& path) {
  path_ = path;
  if (!path_.empty() && path_.back() != '\\' && path_.back() != '/') path_ += '\\';
  if (!host_ || !host_->OpenDisplay()) {
    result_ = -2;
    driver = -2;
    return;
  }
  auto file = reader_ ? reader_(path_ + kDriverFile) : std::nullopt;
  if (!file) {
    result_ = -3;
    if (host_) host_->CloseDisplay();
    return;
  }
  // The driver file is text: a signature line and the mode line, nothing more. (The
  // adapter's colours are fixed: platform/palette.h.)
  std::istringstream in(std::string(file->begin(), file->end()));
  std::string sig, word, rest;
  int w = 0, h = 0, colors = 0;
  bool ok = std::getline(in, sig) && sig.rfind("MALERIK-DRIVER 1", 0) == 0;
  ok = ok && (in >> word) && word == "mode" && (in >> w >> h >> colors) && w == kWidth && h == kHeight &&
       colors == 16;
  ok = ok && !(in >> rest);
  if (!ok) {
    result_ = -4;
    if (host_) host_->CloseDisplay();
    return;
  }
  driver = 9;  // VGA
  mode = 2;    // 640 x 480, 16 colours
  active_ = true;
  result_ = 0;
  color_ = 15;
  xorMode_ = false;
  SetLineStyle(0, 0, 1);
  SetFillStyle(1, 15);
  font_ = 0;
  direction_ = 0;
  size_ = 1;
  cpX_ = cpY_ = 0;
  if (!AllBlack()) std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
  Changed();
}

int16_t Graphics::GraphResult() {
  int16_t r = result_;
  result_ = 0;
  return r;
}

std::string Graphics::GraphErrorMsg(int16_t code) {
  switch (code) {
    case 0:
      return "No error";
    case -1:
      return "Graphics not installed";
    case -2:
      return "Graphics hardware not detected";
    case -3:
      return std::string("Device driver file not found (") + kDriverFile + ")";
    case -4:
      return std::string("Invalid device driver file (") + kDriverFile + ")";
    case -5:
      return "Not enough memory to load driver";
    case -6:
      return "Out of memory in scan fill";
    case -7:
      return "Out of memory in flood fill";
    case -8:
      return "Font file not found ()";
    case -9:
      return "Not enough memory to load font";
    case -10:
      return "Invalid graphics mode for selected driver";
    case -11:
      return "Graphics error";
    case -12:
      return "Graphics I/O error";
    case -13:
      return "Invalid font file ()";
    case -14:
      return "Invalid font number";
    case -18:
      return "Invalid version";
    default:
      return "Graphics error (" + std::to_string(code) + ")";
  }
}

void Graphics::CloseGraph() {
  if (!active_) return;
  active_ = false;
  if (host_) host_->CloseDisplay();
}

// --- Pixels -----------------------------------------------------------------------------

void Graphics::Changed() {
  if (dirty_) ++changes_;
  if (dirty_ && host_) host_->ScreenChanged();
  dirty_ = false;
}

void Graphics::RestoreRow(int y, const uint8_t* colours) {
  if (y < 0 || y >= kHeight) return;
  uint8_t* row = &pixels_[size_t(y) * kWidth];
  if (std::memcmp(row, colours, kWidth) != 0) {
    for (int x = 0; x < kWidth; ++x) row[x] = colours[x] & 15;
    Wrote(y);
  }
  Changed();
}

void Graphics::Set(int x, int y, uint8_t c) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  uint8_t& p = pixels_[size_t(y) * kWidth + size_t(x)];
  if (p != c) {
    p = c;
    Wrote(y);
  }
}

void Graphics::Plot(int x, int y) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  uint8_t& p = pixels_[size_t(y) * kWidth + size_t(x)];
  uint8_t c = xorMode_ ? uint8_t(p ^ color_) : color_;
  if (p != c) {
    p = c;
    Wrote(y);
  }
}

bool Graphics::AllBlack() const {
  static const uint8_t kBlackRow[kWidth] = {};
  for (int y = 0; y < kHeight; ++y) {
    if (std::memcmp(&pixels_[size_t(y) * kWidth], kBlackRow, kWidth) != 0) return false;
  }
  return true;
}

void Graphics::ClearDevice() {
  // Already black: nothing is written (and no frame looks again).
  if (!AllBlack()) {
    std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
    for (int y = 0; y < kHeight; ++y) Wrote(y);
  }
  cpX_ = cpY_ = 0;
  Changed();
}

void Graphics::PutPixel(int x, int y, uint16_t color) {
  Set(x, y, uint8_t(color & 15));
  Changed();
}

uint16_t Graphics::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  return pixels_[size_t(y) * kWidth + size_t(x)];
}

void Graphics::PutPixelRow(int x, int y, const uint8_t* colors, size_t n) {
  if (y < 0 || y >= kHeight) return;
  // The part of the row on the screen: colors[first] lands on x + first.
  long first = std::max(0L, -long(x));
  long last = std::min(long(n), long(kWidth) - long(x));
  uint8_t* row = &pixels_[size_t(y) * kWidth] + x;
  uint64_t changed = 0;
  long i = first;
  for (; i + 8 <= last; i += 8) {  // eight pixels a step
    uint64_t c, old;
    std::memcpy(&c, colors + i, 8);
    std::memcpy(&old, row + i, 8);
    c &= 0x0F0F0F0F0F0F0F0FULL;
    changed |= c ^ old;
    std::memcpy(row + i, &c, 8);
  }
  for (; i < last; ++i) {
    uint8_t c = colors[i] & 15;
    changed |= uint8_t(row[i] ^ c);
    row[i] = c;
  }
  if (changed) Wrote(y);
  Changed();
}

void Graphics::GetPixelRow(int x, int y, uint8_t* colors, size_t n) const {
  std::fill(colors, colors + n, uint8_t(0));  // off the screen, as GetPixel reads it
  if (y < 0 || y >= kHeight) return;
  long first = std::max(0L, -long(x));
  long last = std::min(long(n), long(kWidth) - long(x));
  if (first < last) {
    std::memcpy(colors + first, &pixels_[size_t(y) * kWidth] + x + first, size_t(last - first));
  }
}

// --- Styles -----------------------------------------------------------------------------

void Graphics::SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  if (style < 4) {
    linePattern_ = kLinePatterns[style];
  } else if (style == 4) {
    linePattern_ = pattern;
  } else {
    result_ = -11;
    return;
  }
  thickness_ = thickness == 3 ? 3 : 1;
}

void Graphics::SetFillStyle(uint16_t pattern, uint16_t color) {
  if (pattern > 11) {
    result_ = -11;
    return;
  }
  std::copy(std::begin(kFillPatterns[pattern]), std::end(kFillPatterns[pattern]), fillPattern_);
  fillColor_ = uint8_t(color & 15);
}

// --- Lines ------------------------------------------------------------------------------

// Bresenham from (x1, y1) to (x2, y2); pixel i of the line is drawn where bit 15 - i mod 16
// of the pattern is set. Thick lines add the neighbours across the line's main direction.
void Graphics::StyledLine(int x1, int y1, int x2, int y2) {
  if (y1 == y2 || x1 == x2) {
    StraightLine(x1, y1, x2, y2);
    // Thick: the two lines beside it, as the general case plots them (above and below a
    // line across, left and right of one down; no pixel twice, so XOR gives the same).
    if (thickness_ == 3) {
      const bool across = y1 == y2;  // a single point counts as across, too
      const int ax = across ? 0 : 1;
      const int ay = across ? 1 : 0;
      StraightLine(x1 - ax, y1 - ay, x2 - ax, y2 - ay);
      StraightLine(x1 + ax, y1 + ay, x2 + ax, y2 + ay);
    }
    return;
  }
  int dx = std::abs(x2 - x1);
  int dy = std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1;
  int sy = y1 < y2 ? 1 : -1;
  bool steep = dy > dx;
  int err = dx - dy;
  int x = x1;
  int y = y1;
  for (int i = 0;; ++i) {
    if ((linePattern_ >> (15 - (i & 15))) & 1) {
      Plot(x, y);
      if (thickness_ == 3) {
        if (steep) {
          Plot(x - 1, y);
          Plot(x + 1, y);
        } else {
          Plot(x, y - 1);
          Plot(x, y + 1);
        }
      }
    }
    if (x == x2 && y == y2) break;
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

// A thin horizontal or vertical line, the same pixels as the general case, visiting only the
// part on the screen: progress marks and frames are drawn this way, pixel by pixel.
void Graphics::StraightLine(int x1, int y1, int x2, int y2) {
  const bool across = y1 == y2;
  const int from = across ? x1 : y1;
  const int to = across ? x2 : y2;
  const int fixed = across ? y1 : x1;
  const int limit = across ? kWidth : kHeight;
  if (fixed < 0 || fixed >= (across ? kHeight : kWidth)) return;
  const int step = from <= to ? 1 : -1;
  const int n = std::abs(to - from) + 1;
  // Pixel i lies at from + i * step; keep the i that land on the screen.
  int first = step > 0 ? std::max(0, -from) : std::max(0, from - (limit - 1));
  int last = step > 0 ? std::min(n - 1, limit - 1 - from) : std::min(n - 1, from);
  const size_t stride = across ? 1 : size_t(kWidth);
  uint8_t* base = across ? &pixels_[size_t(fixed) * kWidth] : &pixels_[size_t(fixed)];
  if (across && linePattern_ == 0xFFFF && !xorMode_ && first <= last) {
    // A solid line across in copy mode: one run of the row, whichever way it was drawn.
    uint8_t* run = base + (step > 0 ? from + first : from - last);
    const size_t n = size_t(last - first + 1);
    bool changed = false;
    for (size_t i = 0; i < n; ++i) {
      changed |= run[i] != color_;
      run[i] = color_;
    }
    if (changed) Wrote(fixed);
    return;
  }
  for (int i = first; i <= last; ++i) {
    if (!((linePattern_ >> (15 - (i & 15))) & 1)) continue;
    uint8_t& p = base[size_t(from + i * step) * stride];
    uint8_t c = xorMode_ ? uint8_t(p ^ color_) : color_;
    if (p != c) {
      p = c;
      Wrote(across ? fixed : from + i * step);
    }
  }
}

void Graphics::PlainLine(int x1, int y1, int x2, int y2, uint8_t c) {
  int dx = std::abs(x2 - x1);
  int dy = std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1;
  int sy = y1 < y2 ? 1 : -1;
  int err = dx - dy;
  for (;;) {
    Set(x1, y1, c);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x1 += sx;
    }
    if (e2 < dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Graphics::MoveTo(int x, int y) {
  cpX_ = x;
  cpY_ = y;
}

void Graphics::LineTo(int x, int y) {
  StyledLine(cpX_, cpY_, x, y);
  cpX_ = x;
  cpY_ = y;
  Changed();
}

void Graphics::Line(int x1, int y1, int x2, int y2) {
  StyledLine(x1, y1, x2, y2);
  Changed();
}

void Graphics::Rectangle(int x1, int y1, int x2, int y2) {
  StyledLine(x1, y1, x2, y1);
  StyledLine(x2, y1, x2, y2);
  StyledLine(x2, y2, x1, y2);
  StyledLine(x1, y2, x1, y1);
  Changed();
}

// --- Circles and arcs -------------------------------------------------------------------

// Calls put(x, y, dx, dy) for every pixel of the midpoint circle of radius r (dx, dy relative
// to the centre). Pixels on the octant boundaries may come twice.
void Graphics::CirclePoints(int cx, int cy, int r, const std::function<void(int, int, int, int)>& put) {
  if (r == 0) {
    put(cx, cy, 0, 0);
    return;
  }
  int x = r;
  int y = 0;
  int err = 1 - r;
  while (x >= y) {
    const int pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (auto& p : pts) put(cx + p[0], cy + p[1], p[0], p[1]);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void Graphics::Circle(int x, int y, uint16_t radius) {
  int r = radius;
  for (int t = (thickness_ == 3 ? -1 : 0); t <= (thickness_ == 3 ? 1 : 0); ++t) {
    if (r + t < 0) continue;
    CirclePoints(x, y, r + t, [&](int px, int py, int, int) { Set(px, py, color_); });
  }
  Changed();
}

void Graphics::Arc(int x, int y, int16_t start, int16_t end, uint16_t radius) {
  int s = ((start % 360) + 360) % 360;
  int e = ((end % 360) + 360) % 360;
  int span = ((e - s) % 360 + 360) % 360;
  if (span == 0 && start != end) span = 360;
  int r = radius;
  for (int t = (thickness_ == 3 ? -1 : 0); t <= (thickness_ == 3 ? 1 : 0); ++t) {
    if (r + t < 0) continue;
    CirclePoints(x, y, r + t, [&](int px, int py, int dx, int dy) {
      if (span < 360) {
        double a = (dx == 0 && dy == 0) ? 0.0 : std::atan2(-double(dy), double(dx)) * 180.0 / M_PI;
        double rel = std::fmod(a - s + 720.0, 360.0);
        if (rel > span + 1e-9 && rel < 360.0 - 1e-9) return;
      }
      Set(px, py, color_);
    });
  }
  Changed();
}
