// Asks an X window to close as a window manager does (WM_DELETE_WINDOW), for the window test.
#pragma once

#include <string>

bool AskWindowToClose(const std::string& display, unsigned long window);
