/*
 * Finds the X connection behind an SDL window and asks Xlib for waiting events; builds without
 * SDL's X11 driver get fixed answers.
 */
#include "host/sdl/x_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

XConnection XConnectionOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    return {ConnectionNumber(info.info.x11.display), info.info.x11.display};
  }
#endif
  (void)window;
  return {};
}

bool XEventsWaiting(const XConnection& x) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (x.display) return XPending(static_cast<Display*>(x.display)) > 0;
#endif
  (void)x;
  // No display to ask: assume events wait.
  return true;
}
