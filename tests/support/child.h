// For a process a test or benchmark starts: killed when the one that started it goes, so that
// a run stopped half-way (a timeout, a fault put in on purpose) leaves no program behind.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

// Called in the child, after fork.
inline void OrphanDiesWithParent() {
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have gone before the call.
  if (getppid() != parent) _exit(127);
}
