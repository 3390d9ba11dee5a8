// HBStringLogger: the logger that collects its lines in a string (HBLogToString).
#pragma once

#include "HBFoundation/Logging/HBLogger.h"

// One thread.
class HBStringLogger : public HBLogger {
  HB_OBJECT(HBStringLogger, HBLogger)
public:
  void logText(const QString& text) override;
  QString result() const { return result_; }  // everything logged so far, "" when nothing

protected:
  HBStringLogger() = default;
  bool isInMiddleOfLine() const override { return !isAtStartOfLine_; }

private:
  void writeLine(const QString& line, bool isTail);

  bool isAtStartOfLine_ = true;
  QString result_ = u""_qs;
};
