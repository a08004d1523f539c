// The window's keys by the names the PC keyboard knows them by.
#pragma once

#include <cstdint>
#include <string>

#include "host/input/pc_keyboard.h"

// The browser's name for an SDL_Keycode, or "" for a key the PC keyboard does not know.
std::string SdlKeyName(int32_t sym);

// What a key press in the window means; sym and mod are SDL_Keycode and SDL_Keymod values.
// Printable characters arrive as text input instead and give None here, unless Ctrl is held.
KeyResult MapKeyDown(int32_t sym, uint16_t mod);
