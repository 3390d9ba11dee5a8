// NSLog: stamping, the standard error stream and the journal entry.
#include "HBFoundation/Platform/Foundation/NSLog.h"

#include "HBFoundation/Platform/Dispatch/Clock.h"
#include "HBFoundation/Platform/Foundation/HBJournal.h"

#include <QDateTime>
#include <QtGlobal>

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

QByteArray stampedLine(const QString& message, pid_t threadNumber) {
  const int64_t milliseconds = dispatch::Clock::current().wallNow() / 1'000'000;
  const QString stamp =
      QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_qs);
  QByteArray line = stamp.toUtf8() + ' ' + HB::journalProcessName() + '[' + QByteArray::number(getpid()) + ':' +
                    QByteArray::number(threadNumber) + "] " + message.toUtf8();
  if (!line.endsWith('\n')) line += '\n';
  return line;
}

// Unreported by design: a log line that cannot be written has nowhere else to go.
void writeToStandardError(const QByteArray& bytes) {
  std::fflush(stderr);  // whatever stdio holds goes first, so lines keep their order
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, size_t(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= written;
  }
}

}  // namespace

void NSLogv(const QString& format, const NSFormatArguments& arguments) {
  const QString message = NS::stringWithFormatArguments(format, arguments);
  const pid_t threadNumber = gettid();
  writeToStandardError(stampedLine(message, threadNumber));
  // On a terminal someone is reading the lines already; anywhere else the journal keeps them.
  if (isatty(STDERR_FILENO)) return;
  HB::sendToJournal({
      {"MESSAGE", message.toUtf8()},
      {"PRIORITY", "5"},
      {"SYSLOG_IDENTIFIER", HB::journalProcessName()},
      {"TID", QByteArray::number(threadNumber)},
  });
}

void NSLogHandleQtMessages() {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    // As an argument: Qt's text may hold '%'.
    NSLog(u"%@"_qs, message);
  });
}
