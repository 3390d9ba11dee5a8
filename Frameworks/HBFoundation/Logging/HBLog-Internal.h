// HBLog(Internal): the once-per-process decisions of the logging functions, open to tests.
#pragma once

class NSUserDefaults;

namespace HB::Logging {

// Whether these defaults choose the system-log logger: "use_NSLog_for_HBLog" holds any value.
bool defaultsSelectSystemLog(NSUserDefaults* defaults);

// Forget what was decided once per process, so that a test can decide again as a new launch
// would: the system-log choice (loggers already made stay) and the sign-post log.
void forgetSystemLogDecision();
void forgetSignPostLog();

}  // namespace HB::Logging
