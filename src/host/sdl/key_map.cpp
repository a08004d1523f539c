/*
 * Turns an SDL key press into the browser-style key name and modifier flags that MapKey takes, so
 * the window shares its key rules.
 */
#include "host/sdl/key_map.h"

#include <SDL.h>

std::string SdlKeyName(int32_t sym) {
  // SDL numbers a to z in sequence and ignores Shift in the keycode, so the name is always lower
  // case; Shift travels separately.
  if (sym >= SDLK_a && sym <= SDLK_z) return std::string(1, char('a' + (sym - SDLK_a)));
  static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                              "F7", "F8", "F9", "F10", "F11", "F12"};
  // F1 to F12 are consecutive keycodes: F3 gives index 2.
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return kFunctionKeys[sym - SDLK_F1];
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "Enter";
    case SDLK_BACKSPACE:
      return "Backspace";
    case SDLK_ESCAPE:
      return "Escape";
    case SDLK_TAB:
      return "Tab";
    case SDLK_HOME:
      return "Home";
    case SDLK_UP:
      return "ArrowUp";
    case SDLK_PAGEUP:
      return "PageUp";
    case SDLK_LEFT:
      return "ArrowLeft";
    case SDLK_RIGHT:
      return "ArrowRight";
    case SDLK_END:
      return "End";
    case SDLK_DOWN:
      return "ArrowDown";
    case SDLK_PAGEDOWN:
      return "PageDown";
    case SDLK_INSERT:
      return "Insert";
    case SDLK_DELETE:
      return "Delete";
    case SDLK_PRINTSCREEN:
      return "PrintScreen";
    case SDLK_PAUSE:
      return "Pause";
    default:
      // Digits, space and punctuation end here too.
      return "";
  }
}

KeyResult MapKeyDown(int32_t sym, uint16_t mod) {
  KeyPress k;
  k.key = SdlKeyName(sym);
  // Each mask covers the left and right key, so either one sets the flag.
  k.ctrl = (mod & KMOD_CTRL) != 0;
  k.alt = (mod & KMOD_ALT) != 0;
  k.shift = (mod & KMOD_SHIFT) != 0;
  k.textApart = true;
  return MapKey(k);
}
