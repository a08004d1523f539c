#include "host/sdl/key_map.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

struct KeyCase {
  const char* name;
  int32_t sym;
  uint16_t mod;
  KeyResult::Kind kind;
  std::vector<uint8_t> codes;
};

TEST(KeyMap, KeysGiveThePcCodes) {
  const KeyCase cases[] = {
      {"Enter", SDLK_RETURN, 0, KeyResult::Codes, {13}},
      {"keypad Enter", SDLK_KP_ENTER, 0, KeyResult::Codes, {13}},
      {"Backspace", SDLK_BACKSPACE, 0, KeyResult::Codes, {8}},
      {"Escape", SDLK_ESCAPE, 0, KeyResult::Codes, {27}},
      {"Tab", SDLK_TAB, 0, KeyResult::Codes, {9}},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, KeyResult::Codes, {1}},
      {"Ctrl+X", SDLK_x, KMOD_RCTRL, KeyResult::Codes, {24}},
      // The host's own: undo, redo and a screenshot never reach the program.
      {"Ctrl+Z", SDLK_z, KMOD_RCTRL, KeyResult::Undo, {}},
      {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, KeyResult::Redo, {}},
      {"Ctrl+Y", SDLK_y, KMOD_LCTRL, KeyResult::Redo, {}},
      {"Print Screen", SDLK_PRINTSCREEN, 0, KeyResult::Screenshot, {}},
      {"Ctrl+Shift+C", SDLK_c, KMOD_LCTRL | KMOD_RSHIFT, KeyResult::Copy, {}},
      {"Ctrl+Shift+V", SDLK_v, KMOD_RCTRL | KMOD_LSHIFT, KeyResult::Paste, {}},
      {"Ctrl+C stays the program's", SDLK_c, KMOD_LCTRL, KeyResult::Codes, {3}},
      {"Ctrl+V stays the program's", SDLK_v, KMOD_LCTRL, KeyResult::Codes, {22}},
      {"F1", SDLK_F1, 0, KeyResult::Codes, {0, 59}},
      {"F10", SDLK_F10, 0, KeyResult::Codes, {0, 68}},
      {"F12", SDLK_F12, 0, KeyResult::Codes, {0, 134}},
      {"Up", SDLK_UP, 0, KeyResult::Codes, {0, 72}},
      {"Left", SDLK_LEFT, 0, KeyResult::Codes, {0, 75}},
      {"Home", SDLK_HOME, 0, KeyResult::Codes, {0, 71}},
      {"Page Down", SDLK_PAGEDOWN, 0, KeyResult::Codes, {0, 81}},
      {"Delete", SDLK_DELETE, 0, KeyResult::Codes, {0, 83}},
      {"Ctrl+Pause", SDLK_PAUSE, KMOD_LCTRL, KeyResult::Break, {}},
      {"Ctrl+Alt+B", SDLK_b, KMOD_LCTRL | KMOD_LALT, KeyResult::Break, {}},
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, KeyResult::ToggleFullscreen, {}},
      // Printable keys come as text input, so the key itself gives nothing.
      {"a", SDLK_a, 0, KeyResult::None, {}},
      {"Shift+a", SDLK_a, KMOD_LSHIFT, KeyResult::None, {}},
      {"Pause alone", SDLK_PAUSE, 0, KeyResult::None, {}},
  };
  for (const auto& c : cases) {
    KeyResult r = MapKeyDown(c.sym, 0, c.mod);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.codes, c.codes) << c.name;
  }
}

TEST(KeyMap, TypedTextBecomesCodePage865) {
  EXPECT_EQ(Utf8ToCp865("æøåÆØÅ"), std::string("\x91\x9B\x86\x92\x9D\x8F"));
  EXPECT_EQ(Utf8ToCp865("Hus 1"), std::string("Hus 1"));
  EXPECT_FALSE(Utf8ToCp865("€").has_value());
}

}  // namespace
