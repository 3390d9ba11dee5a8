// HBStandardErrorCapture: what the process writes to its standard error stream during a test.
#pragma once

#include <QByteArray>

namespace HB::Testing {

// While it lives, descriptor 2 (and so stderr) goes to a fresh temporary file instead of the
// test's output; the destructor puts the old stream back. The file is not a terminal, so
// code that checks for one (NSLog) takes its non-terminal path. Process-wide: make one at a
// time, and only where no other thread writes to the stream meanwhile.
class StandardErrorCapture {
public:
  StandardErrorCapture();
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  QByteArray text() const;  // everything written since the capture began

private:
  int savedDescriptor_ = -1;
  int captureDescriptor_ = -1;
};

}  // namespace HB::Testing
