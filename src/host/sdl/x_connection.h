// The X connection under an SDL window, in a file of its own: the X headers' macros (None,
// Status ...) would clash with names elsewhere.
#pragma once

struct SDL_Window;

struct XConnection {
  int fd = -1;              // its file descriptor, or -1 when the window is no X window
  void* display = nullptr;  // the Display it is
};

XConnection XConnectionOf(SDL_Window* window);

// Whether events wait, in Xlib's queue or on the socket: one read that finds nothing, where
// SDL_PumpEvents makes several.
bool XEventsWaiting(const XConnection& x);
