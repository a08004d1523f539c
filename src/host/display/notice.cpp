#include "host/display/notice.h"

#include <algorithm>

#include "platform/bitmap_font.h"
#include "platform/codepage.h"

void Notice::Show(const std::string& text, Clock::time_point now) {
  text_.clear();
  // Letter by letter, so that one without a code page 865 code spoils no other.
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const auto cp = Utf8ToCp865(text.substr(i, n));
    text_ += cp && cp->size() == 1 ? *cp : std::string("?");
    i += n;
  }
  until_ = now + kShown;
}

bool Notice::Expired(Clock::time_point now) {
  if (text_.empty() || now < until_) return false;
  text_.clear();
  return true;
}

Notice::Place Notice::Where(const Letterbox& box, int w, int h) const {
  Place p;
  p.scale = box.scale;
  const int letters = int(text_.size());
  p.height = (8 + 2 * kPad) * p.scale;
  p.width = std::min(w, (letters * 8 + 2 * kPad) * p.scale);
  p.left = std::max(0, (w - p.width) / 2);
  // In the band above the screen where it has room, else over the screen's top.
  p.top = box.top >= p.height ? (box.top - p.height) / 2 : std::max(0, box.top);
  p.height = std::min(p.height, h - p.top);
  return p;
}

uint8_t Notice::Pixel(const Place& p, int x, int y) const {
  const int sx = x / p.scale - kPad, sy = y / p.scale - kPad;
  if (sy < 0 || sy >= 8 || sx < 0 || sx >= int(text_.size()) * 8) return 8;
  const unsigned char* glyph = kBitmapFont8x8[static_cast<unsigned char>(text_[size_t(sx / 8)])];
  return (glyph[sy] >> (7 - sx % 8)) & 1 ? 15 : 8;
}
