/*
 * Runs exit procedures, last added first, and turns text into numbers.
 */
#include "platform/runtime.h"

void Runtime::RunExitChain() {
  while (!exitProcs_.empty()) {
    ExitProc p = exitProcs_.back();
    // Removed before the call, so a procedure that runs the chain again is not called twice.
    exitProcs_.pop_back();
    p();
  }
}

bool Val(const std::string& text, long& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // A sign or $ with no digit after it fails; value is then untouched.
  if (i >= text.size()) return false;
  long v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return false;
    }
    v = v * base + d;
    // Limits the magnitude, so -2147483648 is refused too.
    if (v > 0x7FFFFFFFL) return false;
  }
  value = negative ? -v : v;
  return true;
}
