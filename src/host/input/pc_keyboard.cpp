#include "host/input/pc_keyboard.h"

#include <cctype>
#include <map>

#include "platform/codepage.h"

namespace {

// Keys that give 0 and a scan code, and the few with a code of their own.
const std::map<std::string, std::vector<uint8_t>>& NamedKeys() {
  static const std::map<std::string, std::vector<uint8_t>> keys = {
      {"Enter", {13}},         {"Backspace", {8}},   {"Escape", {27}},       {"Tab", {9}},
      {"F1", {0, 59}},         {"F2", {0, 60}},      {"F3", {0, 61}},        {"F4", {0, 62}},
      {"F5", {0, 63}},         {"F6", {0, 64}},      {"F7", {0, 65}},        {"F8", {0, 66}},
      {"F9", {0, 67}},         {"F10", {0, 68}},     {"F11", {0, 133}},      {"F12", {0, 134}},
      {"Home", {0, 71}},       {"ArrowUp", {0, 72}}, {"PageUp", {0, 73}},    {"ArrowLeft", {0, 75}},
      {"ArrowRight", {0, 77}}, {"End", {0, 79}},     {"ArrowDown", {0, 80}}, {"PageDown", {0, 81}},
      {"Insert", {0, 82}},     {"Delete", {0, 83}},
  };
  return keys;
}

// Whether text is one character (one code point of UTF-8).
bool OneCharacter(const std::string& text) {
  if (text.empty()) return false;
  auto lead = uint8_t(text[0]);
  size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  return n == text.size();
}

}  // namespace

KeyResult MapKey(const KeyPress& k) {
  KeyResult r;
  // The system's own shortcuts (Cmd, the Windows key) stay the system's.
  if (k.meta) return r;
  auto kind = [&](KeyResult::Kind kd) {
    r.kind = kd;
    return r;
  };
  const std::string lower = k.key.size() == 1 ? std::string(1, char(std::tolower(uint8_t(k.key[0])))) : k.key;
  if (k.alt && k.key == "Enter") return kind(KeyResult::ToggleFullscreen);
  if (k.ctrl && !k.alt && lower == "z") return kind(k.shift ? KeyResult::Redo : KeyResult::Undo);
  if (k.ctrl && !k.alt && lower == "y") return kind(KeyResult::Redo);
  // The Canvas to the clipboard and a picture from it; Ctrl+C alone stays the program's 3.
  if (k.ctrl && k.shift && !k.alt && (lower == "c" || lower == "v")) {
    return kind(lower == "c" ? KeyResult::Copy : KeyResult::Paste);
  }
  if (k.key == "PrintScreen") return kind(KeyResult::Screenshot);
  // Ctrl-Break: Ctrl+Pause (which browsers call Cancel), or Ctrl+Alt+B without a Pause key.
  if (k.ctrl && (k.key == "Pause" || k.key == "Cancel" || (k.alt && lower == "b"))) {
    return kind(KeyResult::Break);
  }
  auto named = NamedKeys().find(k.key);
  if (named != NamedKeys().end()) {
    r.codes = named->second;
    return kind(KeyResult::Codes);
  }
  if (k.ctrl && !k.alt && lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') {
    r.codes = {uint8_t(lower[0] - 'a' + 1)};
    return kind(KeyResult::Codes);
  }
  // A character typed; Ctrl with Alt is AltGr on many keyboards ("@" on a Danish one).
  if (!k.textApart && OneCharacter(k.key) && (!k.ctrl || k.alt)) {
    auto cp = Utf8ToCp865(k.key);
    if (cp && cp->size() == 1 && uint8_t((*cp)[0]) >= 32) {
      r.codes = {uint8_t((*cp)[0])};
      return kind(KeyResult::Codes);
    }
  }
  return r;
}
