/*
 * Ties the devices to one host and tracks the machine built last.
 */
#include "platform/machine.h"

#include <cstdlib>

#include "platform/host.h"

Machine* Machine::current_ = nullptr;

Machine::Machine(Host& h)
    : host(h),
      keyboard(&h),
      mouse(&h, &bios),
      graphics(&h, [this](const std::string& name) { return dos.ReadWholeFile(name); }) {
  bios.DataByte(0x49) = 3;  // 80 x 25 colour text mode
  current_ = this;
  h.Attach(*this);
}

Machine::~Machine() {
  // A machine built later may have taken the pointer over; it then stays.
  if (current_ == this) current_ = nullptr;
}

Machine& Machine::Current() {
  if (!current_) std::abort();
  return *current_;
}
