#include "host/sdl/key_map.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The window names its keys as the browser does; what they mean is the PC keyboard's table.
TEST(KeyMap, SdlKeysHaveTheBrowsersNames) {
  const std::pair<int32_t, const char*> names[] = {
      {SDLK_RETURN, "Enter"},
      {SDLK_KP_ENTER, "Enter"},
      {SDLK_BACKSPACE, "Backspace"},
      {SDLK_ESCAPE, "Escape"},
      {SDLK_TAB, "Tab"},
      {SDLK_F1, "F1"},
      {SDLK_F10, "F10"},
      {SDLK_F12, "F12"},
      {SDLK_HOME, "Home"},
      {SDLK_UP, "ArrowUp"},
      {SDLK_PAGEUP, "PageUp"},
      {SDLK_LEFT, "ArrowLeft"},
      {SDLK_RIGHT, "ArrowRight"},
      {SDLK_END, "End"},
      {SDLK_DOWN, "ArrowDown"},
      {SDLK_PAGEDOWN, "PageDown"},
      {SDLK_INSERT, "Insert"},
      {SDLK_DELETE, "Delete"},
      {SDLK_PRINTSCREEN, "PrintScreen"},
      {SDLK_PAUSE, "Pause"},
      {SDLK_a, "a"},
      {SDLK_z, "z"},
      {SDLK_1, ""},
      {SDLK_LSHIFT, ""},
  };
  for (auto [sym, name] : names) EXPECT_EQ(SdlKeyName(sym), name) << SDL_GetKeyName(sym);
}

TEST(KeyMap, ModifiersReachTheTableAndTextComesApart) {
  EXPECT_EQ(MapKeyDown(SDLK_a, KMOD_RCTRL).codes, std::vector<uint8_t>{1});
  EXPECT_EQ(MapKeyDown(SDLK_z, KMOD_LCTRL | KMOD_RSHIFT).kind, KeyResult::Redo);
  EXPECT_EQ(MapKeyDown(SDLK_b, KMOD_LCTRL | KMOD_RALT).kind, KeyResult::Break);
  EXPECT_EQ(MapKeyDown(SDLK_KP_ENTER, KMOD_LALT).kind, KeyResult::ToggleFullscreen);
  // Printable keys come as text input, so the key itself gives nothing.
  EXPECT_EQ(MapKeyDown(SDLK_a, 0).kind, KeyResult::None);
  EXPECT_EQ(MapKeyDown(SDLK_a, KMOD_LSHIFT).kind, KeyResult::None);
}

}  // namespace
