#include <gtest/gtest.h>

#include "harness.h"

TEST(Startup, EnterLeavesTitleAndSlutEndsWithZero) {
  RunResult run = RunScript(PastTitle() + Click(20, 473));
  EXPECT_EQ(run.exitCode, 0);
}
