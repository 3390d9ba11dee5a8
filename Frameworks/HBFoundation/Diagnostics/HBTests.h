// HBTests: the hook that starts a test run of the application.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

// Class-level only; main thread.
class HBTests : public NSObject {
  HB_OBJECT(HBTests, NSObject)
public:
  static bool areTestsAvailable();  // isRunningTests()
  // Posts "NSApplicationDidFinishLaunchingNotification" (no object, no user info) on the
  // default centre, then runs the current run loop, which does not return while it has work.
  static void runTests();

protected:
  HBTests() = default;
};
