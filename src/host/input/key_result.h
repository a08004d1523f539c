// What a key press in a window or a page means: codes for the emulated PC's keyboard, or one
// of the host's own chords, which never reach the program.
#pragma once

#include <cstdint>
#include <vector>

struct KeyResult {
  enum Kind { None, Codes, Break, ToggleFullscreen, Undo, Redo, Screenshot, Copy, Paste } kind = None;
  std::vector<uint8_t> codes;  // character codes for the type-ahead buffer
};
