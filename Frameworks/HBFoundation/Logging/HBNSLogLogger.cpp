// HBNSLogLogger: finished lines to NSLog.
#include "HBFoundation/Logging/HBNSLogLogger.h"

#include "HBFoundation/Platform/Foundation/NSLog.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBNSLogLogger, HBLogger) {}

void HBNSLogLogger::logText(const QString& text) {
  splitLines(text, [this](const QString& line, bool isTail) { writeLine(line, isTail); });
}

void HBNSLogLogger::writeLine(const QString& line, bool isTail) {
  if (currentLine_.isEmpty()) currentLine_ = takeLinePrefix();
  currentLine_ += line;
  if (isTail) return;
  // The line goes as an argument, never as the format: logged text may hold '%'.
  NSLog(u"HBLog: %@"_qs, currentLine_);
  currentLine_.clear();
}
