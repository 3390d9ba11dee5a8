// HBNSLogLogger: the logger that writes through the system log (NSLog).
#pragma once

#include "HBFoundation/Logging/HBLogger.h"

// Each finished line becomes one NSLog entry "HBLog: <line>" (so the standard error stream
// and, off a terminal, the system journal). An unfinished line waits until a later line
// break finishes it; it is lost if the logger goes first. One thread.
class HBNSLogLogger : public HBLogger {
  HB_OBJECT(HBNSLogLogger, HBLogger)
public:
  void logText(const QString& text) override;

protected:
  HBNSLogLogger() = default;
  bool isInMiddleOfLine() const override { return !currentLine_.isEmpty(); }

private:
  void writeLine(const QString& line, bool isTail);

  QString currentLine_;  // prefix and text of the line not yet sent
};
