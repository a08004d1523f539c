#include "host/headless/headless_host.h"

#include "platform/machine.h"

HeadlessHost::HeadlessHost(std::vector<ScriptLine> lines, std::string scriptName)
    : HeadlessHost(ServeLines(std::move(lines)), std::move(scriptName)) {}

HeadlessHost::HeadlessHost(std::function<std::optional<ScriptLine>()> next, std::string scriptName)
    : player_(std::move(next), std::move(scriptName)) {}

void HeadlessHost::ConsoleLine(const std::string& line) {
  console.push_back(line);
  if (echoConsole) Host::ConsoleLine(line);
}

void HeadlessHost::BeforePoll(PollKind kind) {
  if (EndRequested()) throw ProgramEnd{0};
  ++polls;
  if (!player_.BeforePoll(*machine_, picture_)) throw ProgramEnd{3};
  picture_.AtPoll(kind, *machine_);
}
