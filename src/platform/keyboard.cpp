/*
 * Queues key codes from the host and hands them out in arrival order. Both reading calls poll the
 * host first, which is when new codes can come in.
 */
#include "platform/keyboard.h"

#include "platform/host.h"
#include "platform/runtime.h"

bool Keyboard::KeyPressed() {
  if (host_) host_->BeforePoll(Host::PollKind::Keyboard);
  return !buffer_.empty();
}

uint8_t Keyboard::ReadKey() {
  for (;;) {
    if (host_) host_->BeforePoll(Host::PollKind::Keyboard);
    // Looked at before the buffer, so a break wins over codes still waiting.
    if (breakPending_) {
      breakPending_ = false;
      Runtime::Halt(255);
    }
    if (!buffer_.empty()) {
      uint8_t c = buffer_.front();
      buffer_.pop_front();
      return c;
    }
  }
}

void Keyboard::Type(uint8_t code) {
  if (buffer_.size() < kBufferSize) buffer_.push_back(code);
}

void Keyboard::TypeExtended(uint8_t scan) { TypeKey({0, scan}); }

bool Keyboard::TypeKey(const std::vector<uint8_t>& codes) {
  // With 1023 codes held, a two-code key is refused, though Type would still fit one.
  if (buffer_.size() + codes.size() > kBufferSize) return false;
  buffer_.insert(buffer_.end(), codes.begin(), codes.end());
  return true;
}
