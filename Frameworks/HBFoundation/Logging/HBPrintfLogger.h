// HBPrintfLogger: the logger that writes to the process's standard error stream.
#pragma once

#include "HBFoundation/Logging/HBLogger.h"

// Each line goes out as it is logged, UTF-8, without a stamp; an unfinished line is written
// at once and continued by the next text. Write failures are not reported. One thread.
class HBPrintfLogger : public HBLogger {
  HB_OBJECT(HBPrintfLogger, HBLogger)
public:
  void logText(const QString& text) override;

protected:
  HBPrintfLogger() = default;
  bool isInMiddleOfLine() const override { return !isAtStartOfLine_; }

private:
  void writeLine(const QString& line, bool isTail);

  bool isAtStartOfLine_ = true;
};
