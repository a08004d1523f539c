// What a key pressed on the page means, from the browser's names for it: the same keys and
// chords as in the window.
#pragma once

#include <string>

#include "host/input/key_result.h"

struct WebKey {
  std::string key;  // KeyboardEvent.key: the character typed, or the key's name
  bool ctrl = false, alt = false, shift = false, meta = false;
};

KeyResult MapWebKey(const WebKey& k);
