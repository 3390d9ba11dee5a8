// Source: creation of every kind, timer arming, reactor events, coalesced delivery and
// cancellation.
#include "HBFoundation/Platform/Dispatch/Source.h"

#include "HBFoundation/Platform/Dispatch/Clock.h"
#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Reactor.h"
#include "HBFoundation/Platform/Dispatch/TimerThread.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace dispatch {

namespace {

bool isOpenDescriptor(uint64_t handle) {
  return handle <= uint64_t(INT_MAX) && ::fcntl(int(handle), F_GETFD) >= 0;
}

// Stalls of 150 ms within a 2 s window (the smallest window the kernel grants to users without
// privileges): "some" tasks stalled is a warning, "full" (all stalled) is critical.
int openPressureTrigger(const char* kind) {
  const int fd = ::open("/proc/pressure/memory", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  char trigger[64];
  const int length = std::snprintf(trigger, sizeof trigger, "%s 150000 2000000", kind);
  if (::write(fd, trigger, size_t(length) + 1) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// MARK: Creation

SourceRef Source::create(Type type, uint64_t handle, uint64_t mask, QueueRef queue) {
  switch (type) {
    case Type::Read:
    case Type::Write:
    case Type::Vnode:
      if (!isOpenDescriptor(handle)) return nullptr;
      break;
    case Type::Process:
      if (handle == 0 || handle > uint64_t(INT_MAX)) return nullptr;
      break;
    case Type::Signal:
      if (handle == 0 || handle >= uint64_t(NSIG) || handle == SIGKILL || handle == SIGSTOP) return nullptr;
      break;
    case Type::Timer:
    case Type::MemoryPressure:
      break;
  }
  SourceRef source = SourceRef::adopt(new Source(type, handle, mask, std::move(queue)));
  if (!source->prepare()) return nullptr;
  return source;
}

SourceRef Source::createTimer(QueueRef queue) { return create(Type::Timer, 0, 0, std::move(queue)); }

SourceRef Source::createRead(int fd, QueueRef queue) {
  return fd < 0 ? nullptr : create(Type::Read, uint64_t(fd), 0, std::move(queue));
}

SourceRef Source::createWrite(int fd, QueueRef queue) {
  return fd < 0 ? nullptr : create(Type::Write, uint64_t(fd), 0, std::move(queue));
}

SourceRef Source::createVnode(int fd, uint64_t mask, QueueRef queue) {
  return fd < 0 ? nullptr : create(Type::Vnode, uint64_t(fd), mask, std::move(queue));
}

SourceRef Source::createProcess(int pid, uint64_t mask, QueueRef queue) {
  return pid <= 0 ? nullptr : create(Type::Process, uint64_t(pid), mask, std::move(queue));
}

SourceRef Source::createSignal(int signal, QueueRef queue) {
  return signal <= 0 ? nullptr : create(Type::Signal, uint64_t(signal), 0, std::move(queue));
}

SourceRef Source::createMemoryPressure(uint64_t mask, QueueRef queue) {
  return create(Type::MemoryPressure, 0, mask, std::move(queue));
}

Source::Source(Type type, uint64_t handle, uint64_t mask, QueueRef queue)
    : Object(1), type_(type), handle_(handle), mask_(mask) {
  setTargetQueue(queue ? std::move(queue) : Queue::global());
}

Source::~Source() { closeOwnedDescriptors(); }

bool Source::prepare() {
  switch (type_) {
    case Type::Process:
      // A process identifier may be reused once the process is reaped; the pidfd names this
      // process for good, and a finished child not yet reaped still has one.
      ownedDescriptors_[0] = int(::syscall(SYS_pidfd_open, int(handle_), 0));
      return ownedDescriptors_[0] >= 0;
    case Type::MemoryPressure:
      if (mask_ & kMemoryPressureWarn) ownedDescriptors_[0] = openPressureTrigger("some");
      if (mask_ & kMemoryPressureCritical) ownedDescriptors_[1] = openPressureTrigger("full");
      return true;  // without pressure information the source never fires
    case Type::Read:
    case Type::Write:
    case Type::Vnode:
      ownedDescriptors_[0] = ::fcntl(int(handle_), F_DUPFD_CLOEXEC, 0);
      return ownedDescriptors_[0] >= 0;
    case Type::Timer:
    case Type::Signal:
      return true;
  }
  return true;
}

void Source::closeOwnedDescriptors() {
  for (int& fd : ownedDescriptors_) {
    if (fd >= 0) ::close(std::exchange(fd, -1));
  }
}

// MARK: Timers

void Source::setTimer(Time start, int64_t intervalNanoseconds, int64_t leewayNanoseconds) {
  HB_DISPATCH_ASSERT(type_ == Type::Timer, "Source::setTimer() on a source that is no timer");
  HB_DISPATCH_ASSERT(intervalNanoseconds > 0, "Source::setTimer() needs an interval above zero");
  std::lock_guard lock(mutex_);
  deadline_ = start;
  interval_ = intervalNanoseconds;
  leeway_ = leewayNanoseconds;
  if (isActive_ && !isCancelled_) armLocked();
}

void Source::setEventHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  if (!isCancelled_) handler_ = std::move(handler);
}

void Source::setCancelHandler(Block handler) {
  std::lock_guard lock(mutex_);
  if (!isCancelSubmitted_) cancelHandler_ = std::move(handler);
}

bool Source::isCancelled() const {
  std::lock_guard lock(mutex_);
  return isCancelled_;
}

void Source::resumed() {
  std::lock_guard lock(mutex_);
  if (isCancelled_) return;
  if (!isActive_) {
    isActive_ = true;
    if (type_ == Type::Timer) {
      armLocked();
    } else {
      watchLocked();
    }
  }
  deliverLocked();
}

void Source::armLocked() {
  const uint64_t generation = ++armGeneration_;
  if (timer_) TimerThread::shared().cancel(timer_);
  timer_ = TimerThread::shared().schedule(
      deadline_, leeway_, [self = SourceRef(this), generation] { self->fire(generation); });
}

// On the timer thread.
void Source::fire(uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (isCancelled_ || generation != armGeneration_) return;
  timer_ = 0;
  uint64_t events = 1;
  if (interval_ == kOneShot) {
    deadline_ = Time::distantFuture();
  } else {
    const Clock& clock = Clock::current();
    const int64_t now = deadline_.kind() == Time::Kind::Host ? clock.hostNow() : clock.wallNow();
    const int64_t late = now - deadline_.nanoseconds();
    if (late > 0) events += uint64_t(late / interval_);
    deadline_ = deadline_.advancedBy(int64_t(events) * interval_);
    armLocked();
  }
  mergeEventLocked(events);
  deliverLocked();
}

// MARK: Delivery

void Source::mergeEventLocked(uint64_t value) {
  switch (type_) {
    case Type::Timer:
    case Type::Signal:
      pending_ += value;  // counts add up
      break;
    case Type::Read:
    case Type::Write:
      pending_ = value;  // the latest estimate counts
      break;
    case Type::Vnode:
    case Type::Process:
    case Type::MemoryPressure:
      pending_ |= value;  // flags accumulate
      break;
  }
  hasPending_ = true;  // also for a value of 0: a read source at end of file still fires
}

void Source::deliverLocked() {
  if (!hasPending_ || isHandlerBusy_ || isCancelled_ || !isActive_ || isSuspended()) return;
  isHandlerBusy_ = true;
  targetQueue()->async([self = SourceRef(this)] { self->runEventHandler(); });
}

// On the target queue; isHandlerBusy_ is set, so no other run overlaps this one.
void Source::runEventHandler() {
  std::function<void()> retired;  // destroyed after unlocking: captures may call back in
  std::unique_lock lock(mutex_);
  if (!isCancelled_ && !isSuspended() && hasPending_) {
    hasPending_ = false;
    data_.store(std::exchange(pending_, 0), std::memory_order_release);
    const std::function<void()> handler = handler_;
    lock.unlock();
    if (handler) handler();
    lock.lock();
  }
  isHandlerBusy_ = false;
  if (isCancelled_) {
    retired = finishCancelLocked();
  } else {
    rearmLocked();
    deliverLocked();
  }
}

void Source::cancel() {
  std::function<void()> retired;  // destroyed after unlocking: captures may call back in
  std::lock_guard lock(mutex_);
  if (isCancelled_) return;
  isCancelled_ = true;
  ++armGeneration_;
  if (timer_) TimerThread::shared().cancel(std::exchange(timer_, 0));
  unwatchLocked();  // at once: the owner may close the descriptor in the cancel handler
  closeOwnedDescriptors();
  if (!isHandlerBusy_) retired = finishCancelLocked();
}

std::function<void()> Source::finishCancelLocked() {
  if (isCancelSubmitted_) return nullptr;
  isCancelSubmitted_ = true;
  if (cancelHandler_) targetQueue()->async(std::move(cancelHandler_));
  return std::move(handler_);  // handlers often capture the source's owner: break the cycle
}

// MARK: Reactor-backed kinds

void Source::watchLocked() {
  Reactor& reactor = Reactor::shared();
  switch (type_) {
    case Type::Timer:
      return;
    case Type::Read:
    case Type::Write:
      watches_[0] = reactor.addDescriptor(ownedDescriptors_[0], type_ == Type::Read ? EPOLLIN : EPOLLOUT, SourceRef(this), 0);
      if (watches_[0] == 0 && errno == EPERM) {
        isAlwaysReady_ = true;  // a regular file
        rearmLocked();
      }
      return;
    case Type::Vnode: {
      struct stat status {};
      if (::fstat(ownedDescriptors_[0], &status) == 0) {
        lastLinkCount_ = uint64_t(status.st_nlink);
        lastSize_ = int64_t(status.st_size);
      }
      uint32_t events = 0;
      if (mask_ & kVnodeDelete) events |= IN_DELETE_SELF | IN_ATTRIB;  // unlinking changes the link count
      if (mask_ & (kVnodeWrite | kVnodeExtend)) events |= IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
      if (mask_ & (kVnodeAttrib | kVnodeLink)) events |= IN_ATTRIB;
      if (mask_ & kVnodeRename) events |= IN_MOVE_SELF;
      if (mask_ & kVnodeRevoke) events |= IN_UNMOUNT;
      if (events) watches_[0] = reactor.addFileWatch(ownedDescriptors_[0], events, SourceRef(this));
      return;
    }
    case Type::Process:
      watches_[0] = reactor.addDescriptor(ownedDescriptors_[0], EPOLLIN, SourceRef(this), 0);
      return;
    case Type::Signal:
      watches_[0] = reactor.addSignal(int(handle_), SourceRef(this));
      return;
    case Type::MemoryPressure:
      for (int i = 0; i < 2; ++i) {
        if (ownedDescriptors_[i] < 0) continue;
        watches_[i] = reactor.addDescriptor(ownedDescriptors_[i], EPOLLPRI, SourceRef(this),
                                            i == 0 ? kMemoryPressureWarn : kMemoryPressureCritical);
      }
      return;
  }
}

void Source::unwatchLocked() {
  Reactor& reactor = Reactor::shared();
  for (uint64_t& watch : watches_) {
    const uint64_t token = std::exchange(watch, 0);
    if (token == 0) continue;
    switch (type_) {
      case Type::Vnode: reactor.removeFileWatch(token); break;
      case Type::Signal: reactor.removeSignal(token); break;
      default: reactor.removeDescriptor(token); break;
    }
  }
  isAlwaysReady_ = false;
}

// After a handler run: descriptor watches report one event at a time, so look again now.
void Source::rearmLocked() {
  if (!isActive_ || isCancelled_ || hasPending_) return;
  if (isAlwaysReady_) {
    const uint64_t available = readinessData();
    if (type_ == Type::Write || available > 0) mergeEventLocked(available);
    return;
  }
  if (!isWatchQuiet_) return;
  isWatchQuiet_ = false;
  Reactor::shared().rearmDescriptor(watches_[0], type_ == Type::Read ? EPOLLIN : EPOLLOUT);
}

uint64_t Source::readinessData() const {
  const int fd = ownedDescriptors_[0];
  int queued = 0;
  if (type_ == Type::Read) {
    return ::ioctl(fd, FIONREAD, &queued) == 0 ? uint64_t(std::max(queued, 0)) : 1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) return 1;
  if (S_ISFIFO(status.st_mode)) {
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    if (capacity > 0 && ::ioctl(fd, FIONREAD, &queued) == 0) return uint64_t(std::max(capacity - queued, 0));
  } else if (S_ISSOCK(status.st_mode)) {
    int capacity = 0;
    socklen_t length = sizeof capacity;
    if (::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &capacity, &length) == 0 && ::ioctl(fd, SIOCOUTQ, &queued) == 0) {
      return uint64_t(std::max(capacity - queued, 0));
    }
  }
  return 1;
}

uint64_t Source::vnodeFlags(uint32_t inotifyMask) {
  uint64_t flags = 0;
  if (inotifyMask & IN_DELETE_SELF) flags |= kVnodeDelete;
  if (inotifyMask & IN_MOVE_SELF) flags |= kVnodeRename;
  if (inotifyMask & IN_UNMOUNT) flags |= kVnodeRevoke;
  if (inotifyMask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) flags |= kVnodeWrite;  // a folder's entries
  if (inotifyMask & (IN_MODIFY | IN_ATTRIB)) {
    struct stat status {};
    if (::fstat(ownedDescriptors_[0], &status) == 0) {
      if (inotifyMask & IN_MODIFY) {
        flags |= kVnodeWrite;
        if (int64_t(status.st_size) > lastSize_) flags |= kVnodeExtend;
      }
      if (inotifyMask & IN_ATTRIB) {
        // The file stays alive while it is open, so inotify reports its unlinking only as a
        // change of the link count; the last link going is the deletion.
        if (uint64_t(status.st_nlink) != lastLinkCount_) {
          flags |= kVnodeLink;
          if (status.st_nlink == 0) flags |= kVnodeDelete;
        } else {
          flags |= kVnodeAttrib;
        }
      }
      lastSize_ = int64_t(status.st_size);
      lastLinkCount_ = uint64_t(status.st_nlink);
    }
  }
  return flags;
}

// On the reactor thread, no reactor lock held.
void Source::reactorEvent(uint32_t events, uint64_t value) {
  std::lock_guard lock(mutex_);
  if (isCancelled_ || !isActive_) return;
  switch (type_) {
    case Type::Timer:
      return;
    case Type::Read:
    case Type::Write:
      isWatchQuiet_ = true;  // one-shot: re-armed after the handler ran
      mergeEventLocked(readinessData());
      break;
    case Type::Process: {
      // The pidfd stays readable for good: never re-armed. WNOWAIT leaves the process for its
      // parent to reap.
      siginfo_t info{};
      if (::waitid(idtype_t(P_PIDFD), id_t(ownedDescriptors_[0]), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid != 0) {
        exitStatus_.store(info.si_code == CLD_EXITED ? (info.si_status & 0xff) << 8
                                                     : (info.si_status & 0x7f) | (info.si_code == CLD_DUMPED ? 0x80 : 0),
                          std::memory_order_release);
      }
      if (mask_ & kProcessExit) mergeEventLocked(kProcessExit);
      break;
    }
    case Type::Signal:
      mergeEventLocked(value);
      break;
    case Type::Vnode:
      if (const uint64_t flags = vnodeFlags(uint32_t(value)) & mask_) mergeEventLocked(flags);
      break;
    case Type::MemoryPressure:
      // Triggers report at most once per window, so watching on at once cannot spin.
      mergeEventLocked(value);
      Reactor::shared().rearmDescriptor(watches_[value == kMemoryPressureWarn ? 0 : 1], EPOLLPRI);
      break;
  }
  (void)events;
  deliverLocked();
}

}  // namespace dispatch
