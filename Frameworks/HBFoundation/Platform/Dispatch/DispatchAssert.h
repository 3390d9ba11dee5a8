// DispatchAssert: the dispatch core's check for caller bugs, on in every build.
#pragma once

#include <cstdio>
#include <cstdlib>

// The dispatch core sits below the runtime, so it cannot raise through the assertion handler;
// a broken contract here (over-resume, sync onto the caller's own queue) would otherwise hang or
// corrupt state, so it prints the message and aborts.
#define HB_DISPATCH_ASSERT(condition, message)                                              \
  do {                                                                                      \
    if (!(condition)) ::dispatch::assertionFailed(message, __FILE__, __LINE__);             \
  } while (false)

namespace dispatch {

[[noreturn]] inline void assertionFailed(const char* message, const char* file, int line) {
  std::fprintf(stderr, "dispatch: %s (%s:%d)\n", message, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace dispatch
