// Reactor: epoll, inotify and the signal self-pipe on one thread.
#include "HBFoundation/Platform/Dispatch/Reactor.h"

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"
#include "HBFoundation/Platform/Dispatch/Source.h"
#include "HBFoundation/Platform/Dispatch/Thread.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace dispatch {

namespace {

constexpr Reactor::Token kFileEventsToken = 1;
constexpr Reactor::Token kSignalPipeToken = 2;
constexpr int kSignalLimit = NSIG;

// State the signal handler reads: plain globals, written only while our handler is not
// installed for that signal (installSignalHandlerLocked), so the handler never sees a torn one.
std::atomic<uint32_t> signalCounts[kSignalLimit];
std::atomic<int> signalWakeDescriptor{-1};
struct sigaction previousActions[kSignalLimit];

// Signals whose default action is to do nothing; every other default stops or ends the process.
bool defaultActionIgnores(int signal) {
  return signal == SIGCHLD || signal == SIGURG || signal == SIGWINCH || signal == SIGCONT;
}

// Async-signal-safe: counts, wakes the reactor, then does what the disposition we found
// would have done, so creating a source changes nothing about how the process reacts.
void countingHandler(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  signalCounts[signal].fetch_add(1, std::memory_order_relaxed);
  const char byte = char(signal);
  [[maybe_unused]] const ssize_t written = ::write(signalWakeDescriptor.load(std::memory_order_relaxed), &byte, 1);
  const struct sigaction& previous = previousActions[signal];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler == SIG_DFL) {
    if (!defaultActionIgnores(signal)) {
      // The process would have ended (or stopped) without the source: let it.
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      sigemptyset(&fallback.sa_mask);
      ::sigaction(signal, &fallback, nullptr);
      ::raise(signal);
    }
  } else if (previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
  errno = savedErrno;
}

void addToEpoll(int epoll, int fd, uint32_t events, Reactor::Token token) {
  epoll_event event{};
  event.events = events;
  event.data.u64 = token;
  HB_DISPATCH_ASSERT(::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0, "the reactor could not watch its own descriptor");
}

}  // namespace

Reactor& Reactor::shared() {
  static Reactor* reactor = new Reactor;  // immortal, like the timer thread
  return *reactor;
}

Reactor::Reactor() {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  HB_DISPATCH_ASSERT(epoll_ >= 0, "the reactor could not create its epoll descriptor");
  HB_DISPATCH_ASSERT(::pipe2(signalPipe_, O_NONBLOCK | O_CLOEXEC) == 0, "the reactor could not create its signal pipe");
  signalWakeDescriptor.store(signalPipe_[1]);
  addToEpoll(epoll_, signalPipe_[0], EPOLLIN, kSignalPipeToken);
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ >= 0) addToEpoll(epoll_, inotify_, EPOLLIN, kFileEventsToken);  // else file watches fail
  Thread::startDetached("dispatch-react", [this] { run(); });
}

// MARK: Descriptors

Reactor::Token Reactor::addDescriptor(int fd, uint32_t events, SourceRef source, uint64_t cookie) {
  std::unique_lock lock(mutex_);
  const Token token = nextToken_++;
  descriptors_.emplace(token, Watch{std::move(source), cookie, fd});  // before epoll can report it
  epoll_event event{};
  event.events = events | EPOLLONESHOT;
  event.data.u64 = token;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0) return token;
  const int savedErrno = errno;
  Watch doomed = std::move(descriptors_.at(token));
  descriptors_.erase(token);
  lock.unlock();
  errno = savedErrno;
  return 0;
}

void Reactor::rearmDescriptor(Token token, uint32_t events) {
  std::lock_guard lock(mutex_);
  const auto watch = descriptors_.find(token);
  if (watch == descriptors_.end()) return;
  epoll_event event{};
  event.events = events | EPOLLONESHOT;
  event.data.u64 = token;
  ::epoll_ctl(epoll_, EPOLL_CTL_MOD, watch->second.fd, &event);
}

void Reactor::removeDescriptor(Token token) {
  Watch doomed;  // released after unlocking: it may hold the last reference to its source
  {
    std::lock_guard lock(mutex_);
    const auto watch = descriptors_.find(token);
    if (watch == descriptors_.end()) return;
    doomed = std::move(watch->second);
    descriptors_.erase(watch);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, doomed.fd, nullptr);
  }
}

void Reactor::dispatchDescriptor(Token token, uint32_t events) {
  Watch watch;
  {
    std::lock_guard lock(mutex_);
    const auto found = descriptors_.find(token);
    if (found == descriptors_.end()) return;  // removed after epoll reported it
    watch.source = found->second.source;
    watch.cookie = found->second.cookie;
  }
  watch.source->reactorEvent(events, watch.cookie);
}

// MARK: Files

Reactor::Token Reactor::addFileWatch(int fd, uint32_t inotifyMask, SourceRef source) {
  if (inotify_ < 0) return 0;
  // inotify names files by path; the descriptor's /proc link resolves to its file, so the
  // watch follows the file through renames as the descriptor does.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::lock_guard lock(mutex_);
  const int descriptor = ::inotify_add_watch(inotify_, path.c_str(), inotifyMask | IN_MASK_ADD);
  if (descriptor < 0) return 0;
  const Token token = nextToken_++;
  fileWatches_.emplace(token, FileWatch{descriptor, std::move(source)});
  return token;
}

void Reactor::removeFileWatch(Token token) {
  FileWatch doomed{-1, nullptr};
  std::lock_guard lock(mutex_);
  const auto watch = fileWatches_.find(token);
  if (watch == fileWatches_.end()) return;
  doomed = std::move(watch->second);
  fileWatches_.erase(watch);
  if (doomed.descriptor < 0) return;
  for (const auto& [other, entry] : fileWatches_) {
    if (entry.descriptor == doomed.descriptor) return;  // another source still watches the file
  }
  ::inotify_rm_watch(inotify_, doomed.descriptor);  // fails harmlessly when the kernel dropped it
}

void Reactor::drainFileEvents() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
    if (length <= 0) return;  // EAGAIN: drained
    std::vector<std::pair<SourceRef, uint32_t>> due;
    {
      std::lock_guard lock(mutex_);
      for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += ssize_t(sizeof(inotify_event) + event->len);
        for (auto& [token, watch] : fileWatches_) {
          if (watch.descriptor != event->wd) continue;
          if (event->mask & IN_IGNORED) watch.descriptor = -1;  // the kernel dropped the watch
          if (event->mask & ~uint32_t(IN_IGNORED)) due.emplace_back(watch.source, event->mask);
        }
      }
    }
    for (auto& [source, mask] : due) source->reactorEvent(0, mask);
  }
}

// MARK: Signals

Reactor::Token Reactor::addSignal(int signal, SourceRef source) {
  if (signal <= 0 || signal >= kSignalLimit || signal == SIGKILL || signal == SIGSTOP) return 0;
  std::lock_guard lock(mutex_);
  installSignalHandlerLocked(signal);
  const Token token = nextToken_++;
  signals_.emplace(token, std::make_pair(signal, std::move(source)));
  return token;
}

void Reactor::installSignalHandlerLocked(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == countingHandler) return;
  // Not ours (first use, or the program set another disposition since): remember it so that
  // the handler keeps doing what it did. The handler stays installed for the process's life.
  previousActions[signal] = current;
  struct sigaction ours {};
  ours.sa_sigaction = countingHandler;
  ours.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
  sigemptyset(&ours.sa_mask);
  ::sigaction(signal, &ours, nullptr);
}

void Reactor::removeSignal(Token token) {
  std::pair<int, SourceRef> doomed;
  std::lock_guard lock(mutex_);
  const auto entry = signals_.find(token);
  if (entry == signals_.end()) return;
  doomed = std::move(entry->second);
  signals_.erase(entry);
}

void Reactor::drainSignals() {
  char buffer[256];
  while (::read(signalPipe_[0], buffer, sizeof buffer) > 0) {
  }
  std::vector<std::pair<SourceRef, uint32_t>> due;
  {
    std::lock_guard lock(mutex_);
    for (int signal = 1; signal < kSignalLimit; ++signal) {
      const uint32_t count = signalCounts[signal].exchange(0, std::memory_order_relaxed);
      if (count == 0) continue;
      for (const auto& [token, entry] : signals_) {
        if (entry.first == signal) due.emplace_back(entry.second, count);
      }
    }
  }
  for (auto& [source, count] : due) source->reactorEvent(0, count);
}

// MARK: Thread

void Reactor::run() {
  epoll_event events[64];
  for (;;) {
    const int count = ::epoll_wait(epoll_, events, 64, -1);
    if (count < 0) {
      HB_DISPATCH_ASSERT(errno == EINTR, "the reactor's epoll_wait failed");
      continue;
    }
    for (int i = 0; i < count; ++i) {
      const Token token = events[i].data.u64;
      if (token == kFileEventsToken) {
        drainFileEvents();
      } else if (token == kSignalPipeToken) {
        drainSignals();
      } else {
        dispatchDescriptor(token, events[i].events);
      }
    }
  }
}

}  // namespace dispatch
