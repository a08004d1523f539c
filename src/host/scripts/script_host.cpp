#include "host/scripts/script_host.h"

#include "platform/machine.h"

ScriptHost::ScriptHost(std::vector<ScriptLine> lines, std::string scriptName)
    : ScriptHost(ServeLines(std::move(lines)), std::move(scriptName)) {}

ScriptHost::ScriptHost(std::function<std::optional<ScriptLine>()> next, std::string scriptName)
    : player_(std::move(next), std::move(scriptName)) {}

void ScriptHost::BeforePoll(PollKind kind) {
  if (EndRequested()) throw ProgramEnd{0};
  ++polls;
  if (beforeEachPoll) beforeEachPoll(kind, *machine_);
  if (!player_.BeforePoll(*machine_, picture_)) throw ProgramEnd{3};
  picture_.AtPoll(kind, *machine_);
}
