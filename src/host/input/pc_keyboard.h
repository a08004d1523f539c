// The PC's keyboard as the window and the page both see it: a key named as the browser names
// it (KeyboardEvent.key, which the window's adapter also gives its keys), with its
// modifiers, becomes codes for the emulated PC's type-ahead buffer or one of the host's own
// chords, which never reach the program. Adding a key or a chord happens here only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KeyResult {
  enum Kind { None, Codes, Break, ToggleFullscreen, Undo, Redo, Screenshot, Copy, Paste } kind = None;
  std::vector<uint8_t> codes;  // character codes for the type-ahead buffer
};

struct KeyPress {
  std::string key;  // the character typed ("a", "Æ"), or the key's name ("Enter", "F1")
  bool ctrl = false, alt = false, shift = false, meta = false;
  // The window system hands typed characters over apart from their keys (SDL's text
  // input): a character key then gives its Ctrl chords only, never the character itself.
  bool textApart = false;
};

KeyResult MapKey(const KeyPress& k);
