#include "platform/host.h"

#include <unistd.h>

#include <cstdio>

void Host::ConsoleLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Host::RequestEnd() {
  endRequested_ = 1;
  // (write is safe in a signal handler; a full pipe means the host wakes anyway.)
  if (wakeFd_ >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &byte, 1);
  }
}
