/*
 * Feeds a script to the machine at each poll: the hook sees the machine first, then the player
 * applies its lines, then picture_ gets its turn with the requests just made. The run ends by
 * throwing ProgramEnd, with 0 when an end was requested and 3 when the script has run out.
 */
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
  if (skipIdle) SkipIdle(kind);
}

void ScriptHost::SkipIdle(PollKind kind) {
  // The longest loop of the program: a menu's pass with its readout is seven polls.
  constexpr long long kLongest = 64;
  const bool still = (machine_->mouse.Buttons() & 7) == 0 && machine_->graphics.ChangeCount() == idleChanges_;
  idleChanges_ = machine_->graphics.ChangeCount();
  // Requires 256 polls still to wait, so that after 128 observed ones there is something left to
  // skip.
  if (!still || player_.Waiting() < 4 * kLongest) {
    idleKinds_.clear();
    return;
  }
  idleKinds_.push_back(kind);
  if (idleKinds_.size() < size_t(2 * kLongest)) return;
  // The shortest turn wins. The last 64 kinds are compared with those one turn earlier, which the
  // 128 kept always reach.
  for (size_t turn = 1; turn <= size_t(kLongest); ++turn) {
    bool repeats = true;
    for (size_t i = idleKinds_.size() - size_t(kLongest); i < idleKinds_.size() && repeats; ++i) {
      repeats = idleKinds_[i] == idleKinds_[i - turn];
    }
    if (!repeats) continue;
    // With 1000 polls waiting and a turn of 7, (1000 - 128) / 7 = 124 turns are skipped, 868
    // polls, and 132 are still made.
    const long long step = static_cast<long long>(turn), turns = (player_.Waiting() - 2 * kLongest) / step;
    player_.SkipPolls(turns * step);
    polls += turns * step;
    break;
  }
  idleKinds_.clear();
}
