// HBRunTimeSituation: test runs are detected once for the process; the development
// environment is read on each call; the exception filters are inert.
#include "HBFoundation/Diagnostics/HBRunTimeSituation.h"

#include "HBFoundation/Diagnostics/HBTemporaryExceptionFilter.h"
#include "HBFoundation/Diagnostics/HBTests.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HBRunTimeSituation, TestRunsAreDecidedOnceForTheProcess) {
  ASSERT_TRUE(isRunningTests());  // prepareProcess set HB_RUNNING_TESTS
  ::unsetenv("HB_RUNNING_TESTS");
  EXPECT_TRUE(isRunningTests());
  EXPECT_TRUE(HBTests::areTestsAvailable());
  ::setenv("HB_RUNNING_TESTS", "1", 1);
}

TEST(HBRunTimeSituation, DevelopmentEnvironmentIsReadEachTime) {
  ::unsetenv("HB_DEVELOPMENT");
  EXPECT_FALSE(wasStartedFromXcode());
  ::setenv("HB_DEVELOPMENT", "1", 1);
  EXPECT_TRUE(wasStartedFromXcode());
  ::unsetenv("HB_DEVELOPMENT");
  EXPECT_FALSE(isProfilerAttached());
#ifdef NDEBUG
  EXPECT_FALSE(isDebugBuild());
#else
  EXPECT_TRUE(isDebugBuild());
#endif
}

TEST(HBRunTimeSituation, ExceptionFiltersAreInert) {
  registerExpectedExceptionFilter();
  EXPECT_TRUE(unregisterExpectedExceptionFilter());
  EXPECT_FALSE(HBTemporaryExceptionFilter::exceptionFilterWithFilterBlock([](const std::exception_ptr&) { return true; }));
}

}  // namespace
