/*
 * Translates between code page 865 and Unicode, one character at a time, and builds the UTF-8
 * conversions on that. Codes below 128 pass through unchanged; the rest go through one table, read
 * by index one way and searched the other, so both directions agree. Text from UTF-8 is refused
 * whole if one character fails, while the way back has an answer for every byte.
 */
#include "platform/codepage.h"

namespace {

// Indexed by the code minus 128, so the order is the code page itself: æ at index 17 is code 0x91.
constexpr char32_t kHigh[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'ø', U'£', U'Ø', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'¤',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

}  // namespace

char32_t Cp865ToUnicode(uint8_t code) { return code < 128 ? char32_t(code) : kHigh[code - 128]; }

std::optional<uint8_t> Cp865FromUnicode(char32_t c) {
  if (c < 128) return uint8_t(c);
  for (int i = 0; i < 128; ++i) {
    if (kHigh[i] == c) return uint8_t(128 + i);
  }
  return std::nullopt;
}

// A letter without a pair listed here, such as à (0x85), comes back unchanged.
uint8_t Cp865Upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  switch (c) {
    case 0x91:
      return 0x92;  // æ
    case 0x9B:
      return 0x9D;  // ø
    case 0x86:
      return 0x8F;  // å
    case 0x84:
      return 0x8E;  // ä
    case 0x94:
      return 0x99;  // ö
    case 0x81:
      return 0x9A;  // ü
    case 0x82:
      return 0x90;  // é
    case 0x87:
      return 0x80;  // ç
    case 0xA4:
      return 0xA5;  // ñ
    default:
      return c;
  }
}

// The lead byte gives the length and the top bits, and each further byte adds six: C3 A6 gives 3,
// then 0xE6, which is æ and becomes 0x91. Empty text gives an empty string, not nothing.
std::optional<std::string> Utf8ToCp865(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c;
    size_t n;
    if (b < 0x80) {
      c = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      n = 4;
    } else {
      return std::nullopt;
    }
    // Checked before the further bytes are read, so a sequence cut off at the end is refused and
    // not read past.
    if (i + n > s.size()) return std::nullopt;
    for (size_t k = 1; k < n; ++k) {
      unsigned char cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (cb & 0x3F);
    }
    // Strict: the shortest form only (C1 81 is no "A", C0 8D no Enter), no surrogates.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    auto code = Cp865FromUnicode(c);
    if (!code) return std::nullopt;
    out.push_back(char(*code));
    i += n;
  }
  return out;
}

std::string Cp865ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char b : text) {
    char32_t c = Cp865ToUnicode(b);
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      // Three bytes are enough, as no character in the table lies above U+25A0: █, U+2588, becomes
      // E2 96 88.
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
