// HBRunTimeSituation: environment entries, the build kind and the tracer of the process.
#include "HBFoundation/Diagnostics/HBRunTimeSituation.h"

#include <QFile>

#include <cstdlib>
#include <mutex>

namespace {
bool environmentHas(const char* name) { return std::getenv(name) != nullptr; }
}  // namespace

bool isRunningTests() {
  static std::once_flag once;
  static bool running = false;
  std::call_once(once, [] { running = environmentHas("HB_RUNNING_TESTS"); });
  return running;
}

bool wasStartedFromXcode() { return environmentHas("HB_DEVELOPMENT"); }

bool isDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

bool isProfilerAttached() { return false; }

bool isDebuggerAttached() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return false;  // no proc file system: assume none
  while (!status.atEnd()) {
    const QByteArray line = status.readLine();
    if (line.startsWith("TracerPid:")) return line.mid(10).trimmed().toLongLong() != 0;
  }
  return false;
}

void registerExpectedExceptionFilter() {}

bool unregisterExpectedExceptionFilter() { return true; }

void HBInterceptThrownException(const void*) {}
