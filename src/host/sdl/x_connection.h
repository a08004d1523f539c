// The X connection under an SDL window, in a file of its own: the X headers' macros (None,
// Status ...) would clash with names elsewhere.
#pragma once

struct SDL_Window;

// Its file descriptor, or -1 when the window is no X window.
int XConnectionFd(SDL_Window* window);
