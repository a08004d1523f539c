// The window's entry when it is a module of its own: malerik loads it only when it opens a
// window, so that a headless run never loads SDL and the libraries SDL brings.
#include "host/sdl/sdl_host.h"

extern "C" __attribute__((visibility("default"))) WindowHost* malerik_make_window_host(
    WindowOptions* options) {
  return new SdlHost(*options);
}
