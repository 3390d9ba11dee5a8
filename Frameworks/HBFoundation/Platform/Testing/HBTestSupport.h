// HBTestSupport: process isolation for tests and waiting on the main loop without sleeping.
#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace HB::Testing {

// Points XDG_*_HOME at a fresh per-process temporary folder and fixes TZ=UTC, LANG=C.UTF-8,
// the ICU default locale "en_US" and HB_RUNNING_TESTS=1, and drops what would go to the
// system journal, so tests run in parallel and never depend on or write into the machine.
// Call first in main, before any Qt or ICU object exists.
void prepareProcess();

// The temporary folder prepareProcess made; removed when the process exits normally.
const char* processTemporaryFolder();

// Spins Qt's event loop of the calling (main) thread until the predicate holds; false after
// the time-out (real time), so a test fails fast instead of hanging.
bool runMainLoopUntil(const std::function<bool()>& predicate,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The name of the NSException the body raises (NSInvalidArgumentException, …); QString()
// when it raises none. Other exceptions pass through.
QString raisedName(const std::function<void()>& body);

}  // namespace HB::Testing
