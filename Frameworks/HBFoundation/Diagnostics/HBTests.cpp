// HBTests: test availability and the launch of a test run.
#include "HBFoundation/Diagnostics/HBTests.h"

#include "HBFoundation/Diagnostics/HBRunTimeSituation.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBTests, NSObject) {}

bool HBTests::areTestsAvailable() { return isRunningTests(); }

void HBTests::runTests() {
  NSNotificationCenter::defaultCenter()->postNotificationNameObject(u"NSApplicationDidFinishLaunchingNotification"_qs,
                                                                    nullptr);
  NSRunLoop::currentRunLoop()->run();
}
