// HBStringLogger: lines appended to the result.
#include "HBFoundation/Logging/HBStringLogger.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBStringLogger, HBLogger) {}

void HBStringLogger::logText(const QString& text) {
  splitLines(text, [this](const QString& line, bool isTail) { writeLine(line, isTail); });
}

void HBStringLogger::writeLine(const QString& line, bool isTail) {
  if (isAtStartOfLine_) result_ += takeLinePrefix();
  result_ += line;
  if (!isTail) result_ += u'\n';
  isAtStartOfLine_ = !isTail;
}
