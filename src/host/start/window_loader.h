// The window host, loaded from its module (malerik-window.so) when a window opens, so that a
// headless run never loads SDL; a host whose graphics never start when it cannot be had.
#pragma once

#include <memory>

#include "host/sdl/window_host.h"

std::unique_ptr<WindowHost> LoadWindowHost(WindowOptions options);
