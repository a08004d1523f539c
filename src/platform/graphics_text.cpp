// The graphics library's text: the 8 x 8 bitmap font and the four stroked fonts, in two
// directions and ten sizes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/bitmap_font.h"
#include "platform/graphics.h"
#include "platform/host.h"

namespace {

// Stroked text: units to pixels at text size n.
double SizeFactor(int n) { return 0.4 + 0.26 * (n - 1); }

// Room above the cap line for rings and accents, in font units.
constexpr int kAccentRoom = 7;

}  // namespace

// --- Text -------------------------------------------------------------------------------

void Graphics::SetTextStyle(uint16_t font, uint16_t direction, uint16_t size) {
  font_ = font <= 4 ? font : 0;
  direction_ = direction ? 1 : 0;
  size_ = std::clamp<int>(size, 1, 10);
  if (font > 4) {
    result_ = -14;
    font_ = 0;
    size_ = 1;
  } else if (font_ != 0 && !Font(font_)) {
    // A stroked font that cannot be loaded gives the bitmap font at size 1.
    font_ = 0;
    size_ = 1;
  }
}

const StrokedFont* Graphics::Font(int n) {
  if (n < 1 || n > 4) return nullptr;
  if (!fontTried_[n]) {
    fontTried_[n] = true;
    auto bytes = reader_ ? reader_(path_ + kFontFiles[n]) : std::nullopt;
    if (bytes) {
      auto f = ParseStrokedFont(*bytes);
      if (f) fonts_[n] = std::make_unique<StrokedFont>(std::move(*f));
    }
  }
  return fonts_[n].get();
}

int Graphics::TextWidth(const std::string& text) const {
  if (font_ == 0) return int(text.size()) * 8 * size_;
  const StrokedFont* f = fonts_[font_].get();
  if (!f) return int(text.size()) * 8;
  double s = SizeFactor(size_) * f->scalePercent / 100.0;
  double w = 0;
  for (unsigned char c : text) {
    const StrokeGlyph& g = f->glyphs[c].present ? f->glyphs[c] : f->glyphs[size_t(' ')];
    w += (g.right - g.left) * s;
  }
  return int(std::lround(w));
}

void Graphics::OutTextXY(int x, int y, const std::string& text) {
  if (font_ != 0 && fonts_[font_]) {
    OutStrokedText(x, y, text, *fonts_[font_]);
  } else {
    OutBitmapText(x, y, text);
  }
  Changed();
}

void Graphics::OutBitmapText(int x, int y, const std::string& text) {
  const int n = size_;
  const int cell = 8 * n;
  const int len = int(text.size());
  for (int i = 0; i < len; ++i) {
    const unsigned char* rows = kBitmapFont8x8[static_cast<unsigned char>(text[size_t(i)])];
    const int gx = x + i * cell;
    if (n == 1 && direction_ == 0 && gx >= 0 && gx + 8 <= kWidth && y >= 0 && y + 8 <= kHeight) {
      // The menu row's case: a whole glyph on the screen at size 1.
      for (int v = 0; v < 8; ++v) {
        uint8_t* p = &pixels_[size_t(y + v) * kWidth + size_t(gx)];
        for (int u = 0; u < 8; ++u) {
          if (((rows[v] >> (7 - u)) & 1) && p[u] != color_) {
            p[u] = color_;
            Wrote(y + v);
          }
        }
      }
      if (host_) host_->GlyphDrawn();
      continue;
    }
    for (int v = 0; v < 8; ++v) {
      for (int u = 0; u < 8; ++u) {
        if (!((rows[v] >> (7 - u)) & 1)) continue;
        int px, py;
        if (direction_ == 0) {
          px = gx + u * n;
          py = y + v * n;
        } else {
          // A quarter turn counter-clockwise: the text reads upwards, first character at the
          // bottom of its box, whose top-left corner is at (x, y).
          px = x + v * n;
          py = y + (len - 1 - i) * cell + (7 - u) * n;
        }
        for (int a = 0; a < n; ++a) {
          for (int b = 0; b < n; ++b) Set(px + b, py + a, color_);
        }
      }
    }
    if (host_) host_->GlyphDrawn();
  }
}

void Graphics::OutStrokedText(int x, int y, const std::string& text, const StrokedFont& f) {
  const double s = SizeFactor(size_) * f.scalePercent / 100.0;
  const int top = f.capTop - kAccentRoom;
  const int width = TextWidth(text);
  double pen = 0;  // advance along the reading direction, in pixels
  auto map = [&](double ax, double ay, int& px, int& py) {
    // (ax, ay): pixels from the top-left of the unrotated text box.
    if (direction_ == 0) {
      px = x + int(std::lround(ax));
      py = y + int(std::lround(ay));
    } else {
      px = x + int(std::lround(ay));
      py = y + int(std::lround(width - 1 - ax));
    }
  };
  for (unsigned char c : text) {
    const StrokeGlyph& g = f.glyphs[c].present ? f.glyphs[c] : f.glyphs[size_t(' ')];
    int lx = 0, ly = 0;
    for (const StrokePoint& p : g.points) {
      int px, py;
      map(pen + (p.x - g.left) * s, (p.y - top) * s, px, py);
      if (!p.penUp) {
        PlainLine(lx, ly, px, py, color_);
      } else {
        Set(px, py, color_);
      }
      lx = px;
      ly = py;
    }
    pen += (g.right - g.left) * s;
    if (host_) host_->GlyphDrawn();
  }
}
