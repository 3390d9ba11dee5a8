// HBFileLogger: the logger that writes into an open file, one write and one sync per call.
#pragma once

#include "HBFoundation/Logging/HBLogger.h"

class NSError;
class NSFileHandle;

// Lines of one logText call are buffered and written together, then the file is synchronised
// to disk, so a log survives a crash up to the last finished line. An unfinished line is
// written up to its start (indentation, date) and its text waits in the buffer for the line
// break that finishes it; flushBuffer writes it at once. Freeing the logger writes what is
// still buffered. The handle is held for the logger's life and never closed by it.
// Write failures are not reported. One thread.
class HBFileLogger : public HBLogger {
  HB_OBJECT(HBFileLogger, HBLogger)
public:
  // An open, writable handle; nil for a nil handle.
  Ref<HBFileLogger> initWithFileHandle(const Ref<NSFileHandle>& fileHandle);

  // Opens the log file `fileName` directly inside the existing folder `folderPath` for
  // appending, creating it readable and writable by the owner only (0600: logs may hold
  // private data); an existing file keeps its mode. `fileName` must be one plain name (not "",
  // "." or "..", no '/'), and the file must be a regular file reached without a symbolic
  // link, so a name taken from outside input cannot lead out of the folder. Otherwise nil and
  // an NSPOSIXErrorDomain error: EINVAL for a bad name, ELOOP for a symbolic link, EINVAL for
  // a file that is not a regular one (a pipe without reader gives ENXIO, a folder EISDIR),
  // the system's errno for the rest. The handle closes its descriptor when freed.
  static Ref<NSFileHandle> fileHandleForAppendingToFileInFolder(const QString& fileName, const QString& folderPath,
                                                                Ref<NSError>* error = nullptr);

  void logText(const QString& text) override;
  // Writes the buffered text, if any, and synchronises the file.
  void flushBuffer();

  Ref<NSFileHandle> fileHandle() const;
  // Starts each line with the process clock's time of day, "HH:MM:SS.mmm ", in local time.
  bool tagWithDate() const { return tagWithDate_; }
  void setTagWithDate(bool tagWithDate) { tagWithDate_ = tagWithDate; }

protected:
  HBFileLogger() = default;
  void dealloc() override;
  bool isInMiddleOfLine() const override { return !isAtStartOfLine_; }

private:
  void writeLine(const QString& line, bool isTail);

  bool isAtStartOfLine_ = true;
  QString buffer_;
  Ref<NSFileHandle> fileHandle_;  // strong, given at creation
  bool tagWithDate_ = false;
};
