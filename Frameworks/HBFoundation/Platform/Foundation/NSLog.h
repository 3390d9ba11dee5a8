// NSLog: the platform's system-log function: a stamped line to the standard error stream and
// the system journal.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormat.h"

#include <QString>

// Formats the message with the platform's format language (NS::stringWithFormat) and writes
// "YYYY-MM-DD HH:MM:SS.mmm process[pid:tid] message" to the standard error stream, with a line
// feed unless the message ends in one. The time is the process clock's, in local time; tid
// is the kernel's thread number, as the journal's TID field. When the standard error stream
// is not a terminal (a service, a test run, output piped to a file) the message also goes to
// the system journal (HBJournal) with PRIORITY 5, SYSLOG_IDENTIFIER and TID, so it is found
// in both. Write failures are not reported. Any thread; one write per line, so lines of
// concurrent callers do not interleave.
void NSLogv(const QString& format, const NSFormatArguments& arguments);

template <class... A>
void NSLog(const QString& format, A&&... arguments) {
  NSLogv(format, NSFormatArguments::pack(std::forward<A>(arguments)...));
}

// Sends Qt's own messages (qDebug, qWarning, …, from Qt and from our code) through NSLog, so
// the process has one stream of diagnostics. HBFoundationInitialize calls it; Qt still ends
// the process after a fatal message.
void NSLogHandleQtMessages();
