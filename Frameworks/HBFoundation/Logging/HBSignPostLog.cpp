// HBSignPostLog: the sign-post log, made once per process when its switch is on.
#include "HBFoundation/Logging/HBSignPostLog.h"

#include "HBFoundation/DebugOptions/HBFoundationDebugGroup.h"
#include "HBFoundation/Logging/HBLog-Internal.h"

#include <mutex>

namespace {

struct SignPostLog {
  std::mutex mutex;
  bool decided = false;
  Ref<OSLog> log;  // nil when sign posts are off
};
SignPostLog& signPostLog() {
  static SignPostLog* state = new SignPostLog;  // lives for the process
  return *state;
}

}  // namespace

Ref<OSLog> osLogForSignPosts() {
  SignPostLog& state = signPostLog();
  std::lock_guard lock(state.mutex);
  if (!state.decided) {
    state.decided = true;
    if (HBEnableSignPosts.load(std::memory_order_relaxed)) {
      state.log = os_log_create(u"hollbeck.foundation"_qs, u"PointsOfInterest"_qs);
    }
  }
  return state.log;
}

namespace HB::Logging {

void forgetSignPostLog() {
  std::lock_guard lock(signPostLog().mutex);
  signPostLog().decided = false;
  signPostLog().log = nullptr;
}

}  // namespace HB::Logging
