// A long seeded session of random moves, presses and keys over every menu and tool must run
// to its end without a crash or a sanitizer report, end cleanly by "(Slut)", and not grow in
// memory with its length.
#include "shell/random_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <random>

#include "harness.h"

namespace {

TEST(RandomSession, AMillionEventsEndCleanlyWithoutGrowing) {
  const char* env = std::getenv("MALERIK_RANDOM_EVENTS");
  const long events = env ? std::atol(env) : 1000000;
  RunOptions o;
  o.workDir = TempDir();
  o.printer = "/dev/null";
  auto session = std::make_shared<RandomSession>(20261222u, events, o.workDir);
  o.watch = [session](HeadlessHost& host) { session->Watch(host.Picture()); };
  RunResult r = RunLines([session] { return session->Next(); }, o);
  EXPECT_EQ(r.exitCode, 0);
  // It ran to the end of the random part before "(Slut)".
  EXPECT_TRUE(session->ReachedEnd()) << "ended after " << session->Made() << " events; the last lines:\n"
                                     << session->Recent();
  EXPECT_GE(r.polls, session->RandomPolls());
  long growthKb = session->KbAtEnd() - session->KbAtTenth();
  RecordProperty("resident_growth_kb", int(growthKb));
#if !defined(__SANITIZE_ADDRESS__)
  // (AddressSanitizer keeps freed memory in quarantine, so the figure means nothing there.)
  EXPECT_LT(growthKb, 4096) << "resident memory, the undo history aside, grew by " << growthKb
                            << " kB over the last 90% of the run";
#endif
  fs::remove_all(o.workDir);
}

}  // namespace
