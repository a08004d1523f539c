// A GIF89a encoder of our own for 16 colours and a transparent one (a table of 32): the page
// has no giflib. Codes start 6 bits wide and grow to 12; the table starts again when it is
// full.
#include <array>

#include "host/pictures/gif_writer.h"
#include "platform/palette.h"

namespace {

constexpr int kMinCodeSize = 5;  // 32 colours: the 16, the transparent one, the rest unused
constexpr int kColours = 1 << kMinCodeSize;
constexpr int kClear = 1 << kMinCodeSize;
constexpr int kEnd = kClear + 1;
constexpr int kMaxCodes = 4096;

// The compressed stream's bits, least significant first, in blocks of up to 255 bytes.
class CodeStream {
 public:
  explicit CodeStream(std::vector<uint8_t>& out) : out_(out) {}

  void Put(int code, int width) {
    bits_ |= uint32_t(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(uint8_t(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }

  void End() {
    if (count_ > 0) Byte(uint8_t(bits_));
    if (!block_.empty()) WriteBlock();
    out_.push_back(0);
  }

 private:
  void Byte(uint8_t b) {
    block_.push_back(b);
    if (block_.size() == 255) WriteBlock();
  }
  void WriteBlock() {
    out_.push_back(uint8_t(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }

  std::vector<uint8_t>& out_;
  std::vector<uint8_t> block_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

class LzwGifWriter : public GifWriter {
 public:
  LzwGifWriter(int width, int height, GifOutput out) : width_(width), out_(std::move(out)) {
    const char head[] = "GIF89a";
    bytes_.assign(head, head + 6);
    Word(width);
    Word(height);
    // A global table of 32 colours (the 16, then black where no pixel is), 4 bits of colour
    // resolution.
    bytes_.insert(bytes_.end(), {0xB4, 0, 0});
    for (const auto& c : kPalette) bytes_.insert(bytes_.end(), {c.r, c.g, c.b});
    bytes_.insert(bytes_.end(), size_t(3 * (kColours - 16)), 0);
    const char loop[] = "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
    bytes_.insert(bytes_.end(), loop, loop + sizeof loop - 1);
    Flush();
  }

  bool Frame(const uint8_t* pixels, int left, int top, int width, int height, int delay) override {
    // The control block: left in place afterwards, kGifTransparent transparent.
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4, (1 << 2) | 1});
    Word(delay);
    bytes_.insert(bytes_.end(), {kGifTransparent, 0});
    bytes_.push_back(0x2C);
    for (int v : {left, top, width, height}) Word(v);
    bytes_.push_back(0);
    bytes_.push_back(kMinCodeSize);
    Compress(pixels, left, top, width, height);
    return Flush();
  }

  bool Finish(std::string& error) override {
    bytes_.push_back(0x3B);
    if (!Flush()) error = "cannot write the GIF";
    return ok_;
  }

 private:
  bool Flush() {
    ok_ = ok_ && out_(bytes_.data(), bytes_.size());
    bytes_.clear();
    return ok_;
  }

  void Word(int v) {
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
  }

  void Compress(const uint8_t* pixels, int left, int top, int width, int height) {
    CodeStream stream(bytes_);
    // next_[code * kColours + colour]: the code for that string followed by colour, 0 for
    // none.
    next_.fill(0);
    int width_bits = kMinCodeSize + 1;
    int last = kEnd;  // the highest code in use
    stream.Put(kClear, width_bits);
    int prefix = -1;
    for (int y = top; y < top + height; ++y) {
      const uint8_t* row = pixels + size_t(y) * size_t(width_);
      for (int x = left; x < left + width; ++x) {
        const int colour = row[x] & (kColours - 1);
        if (prefix < 0) {
          prefix = colour;
          continue;
        }
        const uint16_t known = next_[size_t(prefix) * kColours + size_t(colour)];
        if (known) {
          prefix = known;
          continue;
        }
        stream.Put(prefix, width_bits);
        ++last;
        next_[size_t(prefix) * kColours + size_t(colour)] = uint16_t(last);
        if (last >= (1 << width_bits)) ++width_bits;
        if (last == kMaxCodes - 1) {
          // Full: a clear code, and the table starts again.
          stream.Put(kClear, width_bits);
          next_.fill(0);
          width_bits = kMinCodeSize + 1;
          last = kEnd;
        }
        prefix = colour;
      }
    }
    if (prefix >= 0) stream.Put(prefix, width_bits);
    stream.Put(kEnd, width_bits);
    stream.End();
  }

  int width_;
  GifOutput out_;
  bool ok_ = true;
  std::vector<uint8_t> bytes_;  // made, not yet written
  std::array<uint16_t, size_t(kMaxCodes) * kColours> next_{};
};

}  // namespace

std::unique_ptr<GifWriter> MakeLzwGifWriter(int width, int height, GifOutput out) {
  return std::make_unique<LzwGifWriter>(width, height, std::move(out));
}
