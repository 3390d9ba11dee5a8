// HBLog: the logging functions: formatted text to the logger of the current thread.
#pragma once

#include "HBFoundation/Logging/HBLogger.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"

#include <QString>

#include <functional>

// Logging has no levels. Each thread writes through its own logger, made on its first log
// call and kept in the thread's dictionary under "HBLogger" for the thread's life:
//   1. the result of the creation block, when one is installed (and it answers a logger);
//   2. otherwise an HBNSLogLogger when the standard user defaults hold "use_NSLog_for_HBLog"
//      with any value at all, NO included, else an HBPrintfLogger (the standard error
//      stream). The defaults are read once per process, on the first logger made.
// The creation block and the defaults affect only loggers made afterwards.
//
// Formats are the platform's (NS::stringWithFormat: %@ for objects). Pass outside text as an
// argument ("%@"), never as the format. The text then goes through the logger's line rules
// (HBLogger): line feeds and backslash-n end lines.

// The current thread's logger, made on first use.
Ref<HBLogger> hb_logger();

void hb_logv(const QString& format, const NSFormatArguments& arguments);
template <class... A>
void hb_log(const QString& format, A&&... arguments) {
  hb_logv(format, NSFormatArguments::pack(std::forward<A>(arguments)...));
}
inline void HBLogv(const QString& format, const NSFormatArguments& arguments) { hb_logv(format, arguments); }
template <class... A>
void HBLog(const QString& format, A&&... arguments) {
  hb_logv(format, NSFormatArguments::pack(std::forward<A>(arguments)...));
}
// HBLog, then a second log call of "\n" (which finishes an unfinished line).
template <class... A>
void HBLogn(const QString& format, A&&... arguments) {
  hb_logv(format, NSFormatArguments::pack(std::forward<A>(arguments)...));
  hb_logv(u"\n"_qs, NSFormatArguments());
}

void hb_log_push();
void hb_log_pop();
void hb_log_setBrackets(bool addBrackets);
QString hb_log_inset();  // three blanks per level of the thread's logger

// Replaces the block that makes new threads' loggers; an empty function removes it. The block
// is copied, and called on the thread that needs a logger, outside any lock; a nil answer
// falls back to the user default's choice. Any thread.
using HBLoggerCreationBlock = std::function<Ref<HBLogger>()>;
void HBLogSetLoggerCreationBlock(HBLoggerCreationBlock block);

// Runs the block with a fresh HBStringLogger as the thread's logger and returns all it
// logged ("" for nothing). The thread's logger before is put back afterwards, also when the
// block throws; other threads are not affected. A nil block runs nothing.
QString HBLogToString(HB::FunctionRef<void()> block);
