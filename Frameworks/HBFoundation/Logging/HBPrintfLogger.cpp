// HBPrintfLogger: lines to the standard error stream.
#include "HBFoundation/Logging/HBPrintfLogger.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cstdio>

HB_IMPLEMENT_CLASS(HBPrintfLogger, HBLogger) {}

void HBPrintfLogger::logText(const QString& text) {
  splitLines(text, [this](const QString& line, bool isTail) { writeLine(line, isTail); });
}

void HBPrintfLogger::writeLine(const QString& line, bool isTail) {
  QString out = isAtStartOfLine_ ? takeLinePrefix() : QString();
  out += line;
  if (!isTail) out += u'\n';
  const QByteArray bytes = out.toUtf8();
  // One call per line on the unbuffered stream, so other threads' lines do not cut into it.
  // Unreported by design: there is nowhere else to say that the error stream failed.
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  isAtStartOfLine_ = !isTail;
}
