// The keyboard: the BIOS type-ahead buffer and the run-time's KeyPressed and ReadKey.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class Host;

class Keyboard {
 public:
  static constexpr size_t kBufferSize = 1024;

  explicit Keyboard(Host* host) : host_(host) {}

  // Run-time service KeyPressed: a poll; true while a code waits, the second code of an
  // extended key included.
  bool KeyPressed();
  // Run-time service ReadKey: waits for a code, each empty look a poll. Ctrl-Break noted
  // before or during the wait ends the program with exit code 255.
  uint8_t ReadKey();

  // Keyboard interrupt side, used by the hosts.
  void Type(uint8_t code);          // a character code
  void TypeExtended(uint8_t scan);  // 0, then the scan code
  // The codes of one key (an extended key's two included) enter whole, or not at all when
  // the buffer has no room for them; true when they entered.
  bool TypeKey(const std::vector<uint8_t>& codes);
  void Break() { breakPending_ = true; }

 private:
  Host* host_;
  std::deque<uint8_t> buffer_;
  bool breakPending_ = false;
};
