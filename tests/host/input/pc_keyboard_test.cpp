#include "host/input/pc_keyboard.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

// The key as plain values, so that the table holds no strings to construct.
struct Pressed {
  const char* key;
  bool ctrl = false, alt = false, shift = false, meta = false, textApart = false;
};

struct KeyCase {
  const char* name;
  Pressed key;
  KeyResult::Kind kind;
  std::vector<uint8_t> codes;
};

// Keys as the browser names them, which the window's adapter also gives.
TEST(PcKeyboard, KeysGiveThePcCodesAndTheHostsChords) {
  const KeyCase cases[] = {
      {"a", {"a"}, KeyResult::Codes, {'a'}},
      {"Shift+A", {"A", false, false, true}, KeyResult::Codes, {'A'}},
      {"space", {" "}, KeyResult::Codes, {' '}},
      // Danish letters as code page 865.
      {"æ", {"\xC3\xA6"}, KeyResult::Codes, {0x91}},
      {"Ø", {"\xC3\x98"}, KeyResult::Codes, {0x9D}},
      {"å", {"\xC3\xA5"}, KeyResult::Codes, {0x86}},
      // AltGr reads as Ctrl with Alt: "@" on a Danish keyboard.
      {"AltGr+2", {"@", true, true}, KeyResult::Codes, {'@'}},
      {"Enter", {"Enter"}, KeyResult::Codes, {13}},
      {"Backspace", {"Backspace"}, KeyResult::Codes, {8}},
      {"Escape", {"Escape"}, KeyResult::Codes, {27}},
      {"Tab", {"Tab"}, KeyResult::Codes, {9}},
      {"Ctrl+A", {"a", true}, KeyResult::Codes, {1}},
      {"Ctrl+Shift+X", {"X", true, false, true}, KeyResult::Codes, {24}},
      {"F1", {"F1"}, KeyResult::Codes, {0, 59}},
      {"F12", {"F12"}, KeyResult::Codes, {0, 134}},
      {"Up", {"ArrowUp"}, KeyResult::Codes, {0, 72}},
      {"Page Down", {"PageDown"}, KeyResult::Codes, {0, 81}},
      {"Delete", {"Delete"}, KeyResult::Codes, {0, 83}},
      // The host's own chords.
      {"Ctrl+Z", {"z", true}, KeyResult::Undo, {}},
      {"Ctrl+Shift+Z", {"Z", true, false, true}, KeyResult::Redo, {}},
      {"Ctrl+Y", {"y", true}, KeyResult::Redo, {}},
      {"Alt+Enter", {"Enter", false, true}, KeyResult::ToggleFullscreen, {}},
      {"Print Screen", {"PrintScreen"}, KeyResult::Screenshot, {}},
      {"Ctrl+Shift+C", {"C", true, false, true}, KeyResult::Copy, {}},
      {"Ctrl+Shift+V", {"V", true, false, true}, KeyResult::Paste, {}},
      {"Ctrl+C stays the program's", {"c", true}, KeyResult::Codes, {3}},
      {"Ctrl+Pause", {"Pause", true}, KeyResult::Break, {}},
      {"Ctrl+Pause as browsers name it", {"Cancel", true}, KeyResult::Break, {}},
      {"Ctrl+Alt+B", {"b", true, true}, KeyResult::Break, {}},
      // Nothing: no code page 865 code, a key alone, the system's own shortcuts.
      {"€", {"\xE2\x82\xAC"}, KeyResult::None, {}},
      {"Shift", {"Shift", false, false, true}, KeyResult::None, {}},
      {"dead key", {"Dead"}, KeyResult::None, {}},
      {"Cmd+A", {"a", false, false, false, true}, KeyResult::None, {}},
      {"Ctrl+1", {"1", true}, KeyResult::None, {}},
      // Where typed characters come apart from their keys (the window), a character key gives
      // its chords only.
      {"a, text apart", {"a", false, false, false, false, true}, KeyResult::None, {}},
      {"Shift+A, text apart", {"A", false, false, true, false, true}, KeyResult::None, {}},
      {"AltGr+2, text apart", {"@", true, true, false, false, true}, KeyResult::None, {}},
      {"Ctrl+A, text apart", {"a", true, false, false, false, true}, KeyResult::Codes, {1}},
      {"Ctrl+Z, text apart", {"z", true, false, false, false, true}, KeyResult::Undo, {}},
      {"Enter, text apart", {"Enter", false, false, false, false, true}, KeyResult::Codes, {13}},
  };
  for (const auto& c : cases) {
    KeyPress press{c.key.key, c.key.ctrl, c.key.alt, c.key.shift, c.key.meta, c.key.textApart};
    KeyResult r = MapKey(press);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.codes, c.codes) << c.name;
  }
}

TEST(PcKeyboard, TypedTextBecomesCodePage865) {
  EXPECT_EQ(Utf8ToCp865("æøåÆØÅ"), std::string("\x91\x9B\x86\x92\x9D\x8F"));
  EXPECT_EQ(Utf8ToCp865("Hus 1"), std::string("Hus 1"));
  EXPECT_FALSE(Utf8ToCp865("€").has_value());
}

}  // namespace
