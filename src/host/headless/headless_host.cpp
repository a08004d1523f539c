/*
 * Records each console line and, while echoing is on, forwards it to Host.
 */
#include "host/headless/headless_host.h"

void HeadlessHost::ConsoleLine(const std::string& line) {
  console.push_back(line);
  if (echoConsole) Host::ConsoleLine(line);
}
