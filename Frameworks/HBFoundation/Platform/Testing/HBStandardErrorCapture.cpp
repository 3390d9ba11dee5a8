// HBStandardErrorCapture: descriptor 2 redirected to an unnamed temporary file.
#include "HBFoundation/Platform/Testing/HBStandardErrorCapture.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace HB::Testing {

StandardErrorCapture::StandardErrorCapture() {
  std::fflush(stderr);
  captureDescriptor_ = ::open(processTemporaryFolder(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  savedDescriptor_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (captureDescriptor_ < 0 || savedDescriptor_ < 0 || ::dup2(captureDescriptor_, STDERR_FILENO) < 0) {
    std::perror("StandardErrorCapture");
    std::abort();  // a test that cannot see its output must not pass by accident
  }
}

StandardErrorCapture::~StandardErrorCapture() {
  std::fflush(stderr);
  ::dup2(savedDescriptor_, STDERR_FILENO);
  ::close(savedDescriptor_);
  ::close(captureDescriptor_);
}

QByteArray StandardErrorCapture::text() const {
  std::fflush(stderr);
  QByteArray result;
  char chunk[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t count = ::pread(captureDescriptor_, chunk, sizeof chunk, offset);
    if (count <= 0) break;
    result.append(chunk, count);
    offset += count;
  }
  return result;
}

}  // namespace HB::Testing
