// HBFileLogger: buffered lines, the time-of-day tag, and opening a log file safely.
#include "HBFoundation/Logging/HBFileLogger.h"

#include "HBFoundation/Platform/Dispatch/Clock.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

HB_IMPLEMENT_CLASS(HBFileLogger, HBLogger) {}

namespace {

bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != u"."_qs && name != u".."_qs && !name.contains(u'/') && !name.contains(QChar(0));
}

Ref<NSFileHandle> failWithErrno(int errorNumber, Ref<NSError>* error) {
  if (error) *error = NSError::errorWithPOSIXerrno(errorNumber);
  return nullptr;
}

// Closes the descriptor unless it was handed on.
struct DescriptorGuard {
  int fd = -1;
  ~DescriptorGuard() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

QString timeOfDayTag() {
  const int64_t milliseconds = dispatch::Clock::current().wallNow() / 1'000'000;
  return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).toString(u"HH:mm:ss.zzz "_qs);
}

}  // namespace

Ref<HBFileLogger> HBFileLogger::initWithFileHandle(const Ref<NSFileHandle>& fileHandle) {
  if (!super::init()) return nullptr;
  if (!fileHandle) return nullptr;
  fileHandle_ = fileHandle;
  return this;
}

Ref<NSFileHandle> HBFileLogger::fileHandleForAppendingToFileInFolder(const QString& fileName, const QString& folderPath,
                                                                     Ref<NSError>* error) {
  if (!isPlainFileName(fileName) || folderPath.isEmpty()) return failWithErrno(EINVAL, error);
  DescriptorGuard folder{::open(QFile::encodeName(folderPath).constData(), O_DIRECTORY | O_PATH | O_CLOEXEC)};
  if (folder.fd < 0) return failWithErrno(errno, error);
  // Relative to the folder's descriptor and without following a link: the file is the one
  // in this folder, whatever its name says. O_NONBLOCK keeps a pipe put there from blocking
  // the open; it is cleared again below for the regular file.
  DescriptorGuard file{::openat(folder.fd, QFile::encodeName(fileName).constData(),
                                O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600)};
  if (file.fd < 0) return failWithErrno(errno, error);
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) return failWithErrno(errno, error);
  if (!S_ISREG(status.st_mode)) return failWithErrno(EINVAL, error);
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failWithErrno(errno, error);
  return NSFileHandle::alloc()->initWithFileDescriptorCloseOnDealloc(file.release(), true);
}

void HBFileLogger::logText(const QString& text) {
  splitLines(text, [this](const QString& line, bool isTail) { writeLine(line, isTail); });
  // One write and one sync per call; an unfinished line waits for the text that ends it.
  if (isAtStartOfLine_) flushBuffer();
}

void HBFileLogger::writeLine(const QString& line, bool isTail) {
  if (isAtStartOfLine_) {
    if (tagWithDate_) buffer_ += timeOfDayTag();
    buffer_ += takeLinePrefix();
  }
  // The start of an unfinished line goes out now, so the file shows where output stands.
  if (isTail) flushBuffer();
  buffer_ += line;
  if (!isTail) buffer_ += u'\n';
  isAtStartOfLine_ = !isTail;
}

void HBFileLogger::flushBuffer() {
  if (buffer_.isEmpty() || !fileHandle_) return;
  const QByteArray bytes = buffer_.toUtf8();
  buffer_.clear();
  const int fd = fileHandle_->fileDescriptor();
  if (fd < 0) return;  // closed by its owner: nothing can be written any more
  // Failures are not reported (a log must not fail what it describes); what could not be
  // written is dropped rather than retried on every later line.
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, size_t(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    data += written;
    left -= written;
  }
  ::fsync(fd);  // fails harmlessly (EINVAL) on a pipe or terminal
}

Ref<NSFileHandle> HBFileLogger::fileHandle() const { return fileHandle_; }

void HBFileLogger::dealloc() {
  // An unfinished last line would otherwise be lost with the logger.
  flushBuffer();
  super::dealloc();
}
