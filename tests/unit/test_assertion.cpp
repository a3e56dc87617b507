/*
 * Checks the exact text and stream of an assertion report, that a condition which holds prints
 * nothing, and that one which fails reports and then ends the process with status 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "assertion.h"

TEST(Assertion, ReportWritesThreeFlushedLines) {
  struct Case {
    const char* condition;
    const char* message;
    unsigned line;
    // An empty message still gets its own line, hence the two newlines that end the second case.
    const char* expected;
  } cases[] = {
      {"false", "could not init shaders", 1234567,
       "Assertion failed in File src/x.cpp, line 1234567\nfalse\ncould not init shaders\n"},
      {"(0 <= eShader) && (eShader < NUM_SHADERS)", "", 7,
       "Assertion failed in File src/x.cpp, line 7\n(0 <= eShader) && (eShader < NUM_SHADERS)\n\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(ReportAssertion(c.condition, c.message, "src/x.cpp", c.line));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
  }
}

TEST(Assertion, AHoldingConditionDoesNothing) {
  // Counts evaluations, so a macro that expands its condition twice would show up as 2.
  int nEvaluations = 0;
  ::testing::internal::CaptureStderr();
  ASSERT(++nEvaluations == 1, "never reported");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(nEvaluations, 1);
}

TEST(Assertion, AFailedConditionReportsAndStops) {
  // The report is complete before the stop: the death test sees all of it.
  EXPECT_EXIT(ASSERT(1 + 1 == 3, "arithmetic"), ::testing::ExitedWithCode(1),
              "Assertion failed in File .*test_assertion.cpp, line [0-9]+\n1 \\+ 1 == 3\narithmetic\n");
}
