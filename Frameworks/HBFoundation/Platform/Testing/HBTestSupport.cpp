// HBTestSupport: per-process isolation and main-loop spinning for the test executables.
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include "HBFoundation/Platform/Foundation/HBJournal.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <unicode/locid.h>

#include <cstdlib>
#include <string>

namespace HB::Testing {

namespace {
QTemporaryDir* gFolder = nullptr;
std::string gFolderPath;
}  // namespace

void prepareProcess() {
  gFolder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/hbtest-XXXXXX"));
  gFolderPath = gFolder->path().toStdString();
  std::atexit([] { delete gFolder; });
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "XDG_RUNTIME_DIR"}) {
    const std::string path = gFolderPath + "/" + name;
    QDir().mkpath(QString::fromStdString(path));
    QFile::setPermissions(QString::fromStdString(path),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv(name, path.c_str(), 1);
  }
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  ::setenv("LANG", "C.UTF-8", 1);
  ::unsetenv("LC_ALL");
  ::setenv("HB_RUNNING_TESTS", "1", 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // headless unless a developer asks otherwise
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("en_US"), status);
  // Off a terminal NSLog and sign posts also go to the journal; a test run must not fill the
  // machine's journal. Tests that look at entries install a JournalRecorder over this.
  setJournalSink([](const JournalFields&) { return 0; });
}

const char* processTemporaryFolder() { return gFolderPath.c_str(); }

bool runMainLoopUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout.count());
  // A short repeating tick makes the waiting event loop look at the predicate again, also
  // when another thread changed what it tests without posting an event.
  QTimer tick;
  tick.start(5);
  while (!predicate()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

QString raisedName(const std::function<void()>& body) {
  try {
    body();
  } catch (const HB::ExceptionBox& e) {
    return e.name();
  }
  return QString();
}

}  // namespace HB::Testing
