// What a key press in the window means to the emulated PC's keyboard.
#pragma once

#include <cstdint>

#include "host/input/key_result.h"

// sym, scancode and mod are SDL_Keycode, SDL_Scancode and SDL_Keymod values. Printable
// characters arrive as text input instead and give None here, unless Ctrl is held.
KeyResult MapKeyDown(int32_t sym, int32_t scancode, uint16_t mod);
