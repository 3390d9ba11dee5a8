// HBRunTimeSituation: what the process runs under: a test run, the development environment,
// a debug build, a debugger or a profiler; and the inert filters of expected exceptions.
#pragma once

#include <QString>

// True when the environment holds HB_RUNNING_TESTS (set by the test support's
// prepareProcess); decided on the first call and kept for the process. Any thread.
bool isRunningTests();
// Started from the development environment: the environment holds HB_DEVELOPMENT (set by a
// developer by hand, or by ./run --debug). Read on each call.
bool wasStartedFromXcode();
bool isDebugBuild();        // false in the delivered build (NDEBUG); true in builds with asserts
bool isProfilerAttached();  // false
bool isDebuggerAttached();  // a tracer attached to the process (/proc/self/status TracerPid)

// Filters of expected exceptions are inert in this system.
void registerExpectedExceptionFilter();
bool unregisterExpectedExceptionFilter();  // true
// The interception hook for thrown exceptions: does nothing.
void HBInterceptThrownException(const void* exception);
