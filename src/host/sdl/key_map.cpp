#include "host/sdl/key_map.h"

#include <SDL.h>

KeyResult MapKeyDown(int32_t sym, int32_t scancode, uint16_t mod) {
  (void)scancode;
  KeyResult r;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  auto codes = [&](std::initializer_list<uint8_t> c) {
    r.kind = KeyResult::Codes;
    r.codes = c;
    return r;
  };
  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    r.kind = KeyResult::ToggleFullscreen;
    return r;
  }
  // The host's own chords: they never reach the program.
  const bool shift = (mod & KMOD_SHIFT) != 0;
  if (ctrl && !alt && sym == SDLK_z) {
    r.kind = shift ? KeyResult::Redo : KeyResult::Undo;
    return r;
  }
  // Ctrl+Shift+C and V: the Canvas to the clipboard and a picture from it (Ctrl+C stays the
  // program's code 3).
  if (ctrl && shift && !alt && (sym == SDLK_c || sym == SDLK_v)) {
    r.kind = sym == SDLK_c ? KeyResult::Copy : KeyResult::Paste;
    return r;
  }
  if (ctrl && !alt && sym == SDLK_y) {
    r.kind = KeyResult::Redo;
    return r;
  }
  if (sym == SDLK_PRINTSCREEN) {
    r.kind = KeyResult::Screenshot;
    return r;
  }
  // Ctrl-Break: Ctrl+Pause, or Ctrl+Alt+B on keyboards without a Pause key.
  if ((ctrl && sym == SDLK_PAUSE) || (ctrl && alt && sym == SDLK_b)) {
    r.kind = KeyResult::Break;
    return r;
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return codes({13});
    case SDLK_BACKSPACE:
      return codes({8});
    case SDLK_ESCAPE:
      return codes({27});
    case SDLK_TAB:
      return codes({9});
    case SDLK_F1:
      return codes({0, 59});
    case SDLK_F2:
      return codes({0, 60});
    case SDLK_F3:
      return codes({0, 61});
    case SDLK_F4:
      return codes({0, 62});
    case SDLK_F5:
      return codes({0, 63});
    case SDLK_F6:
      return codes({0, 64});
    case SDLK_F7:
      return codes({0, 65});
    case SDLK_F8:
      return codes({0, 66});
    case SDLK_F9:
      return codes({0, 67});
    case SDLK_F10:
      return codes({0, 68});
    case SDLK_F11:
      return codes({0, 133});
    case SDLK_F12:
      return codes({0, 134});
    case SDLK_HOME:
      return codes({0, 71});
    case SDLK_UP:
      return codes({0, 72});
    case SDLK_PAGEUP:
      return codes({0, 73});
    case SDLK_LEFT:
      return codes({0, 75});
    case SDLK_RIGHT:
      return codes({0, 77});
    case SDLK_END:
      return codes({0, 79});
    case SDLK_DOWN:
      return codes({0, 80});
    case SDLK_PAGEDOWN:
      return codes({0, 81});
    case SDLK_INSERT:
      return codes({0, 82});
    case SDLK_DELETE:
      return codes({0, 83});
    default:
      break;
  }
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) return codes({uint8_t(sym - SDLK_a + 1)});
  return r;
}
