// The source wrappers on a serial queue: blocks run on the queue, readers and writers over
// pipes, the handle kept until the cancel finished, file, process, signal and memory-pressure
// observers; and groups and semaphores.
#include "HBFoundation/GCD/HBDispatchFileObserver.h"
#include "HBFoundation/GCD/HBDispatchFileReader.h"
#include "HBFoundation/GCD/HBDispatchFileWriter.h"
#include "HBFoundation/GCD/HBDispatchGroup.h"
#include "HBFoundation/GCD/HBDispatchMemoryPressureObserver.h"
#include "HBFoundation/GCD/HBDispatchProcessObserver.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/GCD/HBDispatchSemaphore.h"
#include "HBFoundation/GCD/HBDispatchSignalObserver.h"
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

ProtoRef<HBDispatchQueueing> asQueueing(const Ref<HBSerialDispatchQueue>& queue) {
  return ProtoRef<HBDispatchQueueing>(queue);
}

// A group entered once per expected event; blocks leave it. Waits are bounded in real time.
struct Events {
  Ref<HBDispatchGroup> group = HBDispatchGroup::alloc()->init();
  explicit Events(int expected) {
    for (int i = 0; i < expected; ++i) group->enter();
  }
  bool wait() { return group->waitForCompletionWithTimeoutUseWallTime(10, false); }
};

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
};

TEST(HBDispatchFileReader, EventBlockRunsOnTheQueueWithTheAvailableBytes) {
  Pipe pipe;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"reader"_qs);
  const Ref<NSFileHandle> handle = NSFileHandle::alloc()->initWithFileDescriptor(pipe.fds[0]);
  const Ref<HBDispatchFileReader> reader = HBDispatchFileReader::alloc()->initWithFileHandleOnQueue(handle, asQueueing(queue));
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->isDisabled());
  EXPECT_EQ(reader->fileHandle(), handle);
  Events events(1);
  uint64_t available = 0;
  bool onQueue = false;
  reader->setEventBlock([&] {
    available = reader->availableBytes();
    onQueue = queue->isCurrentDispatchQueue();
    char buffer[16];
    while (::read(pipe.fds[0], buffer, sizeof buffer) > 0) {
    }
    events.group->leave();
  });
  reader->enable();
  ASSERT_EQ(::write(pipe.fds[1], "1234", 4), 4);
  ASSERT_TRUE(events.wait());
  EXPECT_EQ(available, 4u);
  EXPECT_TRUE(onQueue);
  reader->cancel();
  queue->synchronouslyDispatchBlock([] {});
}

// The owner lets go of a handle that closes its descriptor: the cancel block still holds it,
// so the descriptor is open when the owner's cancel block runs.
TEST(HBDispatchFileReader, HandleStaysOpenUntilTheCancelHasFinished) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"reader.cancel"_qs);
  Ref<NSFileHandle> handle = NSFileHandle::alloc()->initWithFileDescriptorCloseOnDealloc(fds[0], true);
  Ref<HBDispatchFileReader> reader = HBDispatchFileReader::alloc()->initWithFileHandleOnQueue(handle, asQueueing(queue));
  handle = nullptr;
  Events events(1);
  std::atomic<bool> openInCancelBlock{false};
  reader->setCancelBlock([&] {
    openInCancelBlock = ::fcntl(fds[0], F_GETFD) >= 0;
    events.group->leave();
  });
  reader->enable();
  // Held up: the cancel block cannot run before this block ends.
  queue->synchronouslyDispatchBlock([&] {
    reader->cancel();
    reader = nullptr;  // the wrapper and its handle go; the cancel block keeps the handle
  });
  ASSERT_TRUE(events.wait());
  EXPECT_TRUE(openInCancelBlock);
  queue->synchronouslyDispatchBlock([] {});
  ::close(fds[1]);
}

TEST(HBDispatchFileWriter, ReportsTheSpaceForWriting) {
  Pipe pipe;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"writer"_qs);
  const Ref<HBDispatchFileWriter> writer = HBDispatchFileWriter::alloc()->initWithFileHandleOnQueue(
      NSFileHandle::alloc()->initWithFileDescriptor(pipe.fds[1]), asQueueing(queue));
  ASSERT_TRUE(writer);
  Events events(1);
  std::atomic<uint64_t> space{0};
  writer->setEventBlock([&] {
    if (space.exchange(writer->availableBytes()) == 0) events.group->leave();
    writer->disable();
  });
  writer->enable();
  ASSERT_TRUE(events.wait());
  EXPECT_EQ(space.load(), uint64_t(::fcntl(pipe.fds[1], F_GETPIPE_SZ)));
  writer->cancel();
  queue->synchronouslyDispatchBlock([] {});  // the block may still be finishing
}

TEST(HBDispatchFileObserver, MissingPathGivesNil) {
  QTemporaryDir folder;
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"observer"_qs);
  EXPECT_FALSE(HBDispatchFileObserver::alloc()->initWithFileURLEventMaskOnQueue(
      QUrl::fromLocalFile(folder.path() + u"/missing"_qs), dispatch::Source::kVnodeWrite, asQueueing(queue)));
  EXPECT_FALSE(HBDispatchFileObserver::alloc()->initWithFileURLEventMaskOnQueue(
      QUrl(u"https://example.com/file"_qs), dispatch::Source::kVnodeWrite, asQueueing(queue)));
}

TEST(HBDispatchFileObserver, URLObserverReportsWritesAndDropsItsHandleOnCancel) {
  QTemporaryDir folder;
  const QString path = folder.path() + u"/watched.txt"_qs;
  const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"observer.url"_qs);
  const uint64_t mask = dispatch::Source::kVnodeWrite | dispatch::Source::kVnodeDelete;
  const Ref<HBDispatchFileObserver> observer = HBDispatchFileObserver::alloc()->initWithFileURLEventMaskOnQueue(
      QUrl::fromLocalFile(path), mask, asQueueing(queue));
  ASSERT_TRUE(observer);
  EXPECT_EQ(observer->eventMask(), mask);
  EXPECT_EQ(observer->URL(), QUrl::fromLocalFile(path));
  Events events(1);
  std::atomic<uint64_t> seen{0};
  observer->setEventBlock([&] {
    if ((seen.fetch_or(observer->data()) & dispatch::Source::kVnodeWrite) == 0 &&
        (observer->data() & dispatch::Source::kVnodeWrite)) {
      events.group->leave();
    }
  });
  observer->enable();
  ASSERT_EQ(::write(writer, "x", 1), 1);
  ASSERT_TRUE(events.wait());
  EXPECT_EQ(seen.load() & ~mask, 0u);
  EXPECT_TRUE(observer->fileHandle());
  observer->cancel();
  EXPECT_FALSE(observer->fileHandle());
  queue->synchronouslyDispatchBlock([] {});
  ::close(writer);
}

TEST(HBDispatchProcessObserver, ReportsTheExitOfAChild) {
  int gate[2];
  ASSERT_EQ(::pipe2(gate, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(gate[1]);
    char byte;
    [[maybe_unused]] const ssize_t got = ::read(gate[0], &byte, 1);
    ::_exit(3);
  }
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"process"_qs);
  const Ref<HBDispatchProcessObserver> observer = HBDispatchProcessObserver::alloc()->initWithPidEventMaskOnQueue(
      child, dispatch::Source::kProcessExit, asQueueing(queue));
  ASSERT_TRUE(observer);
  EXPECT_EQ(observer->pid(), child);
  Events events(1);
  std::atomic<uint64_t> data{0};
  observer->setEventBlock([&] {
    data = observer->data();
    events.group->leave();
  });
  observer->enable();
  ::close(gate[1]);  // the child reads end of file and exits
  ASSERT_TRUE(events.wait());
  EXPECT_EQ(data.load(), dispatch::Source::kProcessExit);
  EXPECT_EQ(WEXITSTATUS(observer->exitStatus()), 3);
  observer->cancel();
  queue->synchronouslyDispatchBlock([] {});
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  ::close(gate[0]);
}

TEST(HBDispatchSignalObserver, CountsTheSignal) {
  struct sigaction saved {};
  ::sigaction(SIGWINCH, nullptr, &saved);
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"signal"_qs);
  const Ref<HBDispatchSignalObserver> observer =
      HBDispatchSignalObserver::alloc()->initWithSignalOnQueue(SIGWINCH, asQueueing(queue));  // ignored by default
  ASSERT_TRUE(observer);
  EXPECT_EQ(observer->signal(), SIGWINCH);
  Events events(1);
  observer->setEventBlock([&] { events.group->leave(); });
  observer->enable();
  ::raise(SIGWINCH);
  ASSERT_TRUE(events.wait());
  observer->cancel();
  queue->synchronouslyDispatchBlock([] {});
  ::sigaction(SIGWINCH, &saved, nullptr);
  EXPECT_FALSE(HBDispatchSignalObserver::alloc()->initWithSignalOnQueue(SIGKILL, asQueueing(queue)));
}

TEST(HBDispatchMemoryPressureObserver, IsMadeForTheCachesFlags) {
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"pressure"_qs);
  const Ref<HBDispatchMemoryPressureObserver> observer =
      HBDispatchMemoryPressureObserver::alloc()->initWithFlagsDispatchQueue(6, asQueueing(queue));
  ASSERT_TRUE(observer);
  Events events(1);
  observer->setCancelBlock([&] { events.group->leave(); });
  observer->enable();
  observer->cancel();
  EXPECT_TRUE(events.wait());
}

// MARK: Groups and semaphores

TEST(HBDispatchGroup, CompletionBlockAndTimedWaits) {
  HB::Testing::ManualClock clock;
  const Ref<HBDispatchGroup> group = HBDispatchGroup::alloc()->init();
  group->enter();
  EXPECT_FALSE(group->waitForCompletionWithTimeoutUseWallTime(0, false));
  EXPECT_FALSE(group->waitForCompletionWithTimeoutUseWallTime(0, true));
  const Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"group"_qs);
  std::atomic<bool> completed{false};
  group->onCompletionDispatchBlockOnQueue([&] { completed = true; }, queue);
  queue->synchronouslyDispatchBlock([] {});
  EXPECT_FALSE(completed);
  std::thread leaver([&] { group->leave(); });
  // A wait on the held clock ends only by the group emptying.
  EXPECT_TRUE(group->waitForCompletionWithTimeoutUseWallTime(1, false));
  leaver.join();
  queue->synchronouslyDispatchBlock([] {});
  EXPECT_TRUE(completed);
}

TEST(HBDispatchSemaphore, WaitsSignalsAndRefusesANegativeValue) {
  HB::Testing::ManualClock clock;
  EXPECT_FALSE(HBDispatchSemaphore::alloc()->initWithInitialValue(-1));
  const Ref<HBDispatchSemaphore> semaphore = HBDispatchSemaphore::alloc()->initWithInitialValue(0);
  ASSERT_TRUE(semaphore);
  EXPECT_FALSE(semaphore->waitWithTimeoutUseWallTime(0, false));  // at once
  EXPECT_FALSE(semaphore->signal());                               // nobody waits: kept for later
  EXPECT_TRUE(semaphore->waitWithTimeoutUseWallTime(0, true));
  // Signals that come before the waiter blocks are kept and taken by its next round; one that
  // comes while it blocks wakes it and says so.
  std::atomic<bool> stop{false};
  std::thread waiter([&] {
    while (!stop) semaphore->waitForever();
  });
  bool wokeWaiter = false;
  while (!wokeWaiter) {
    wokeWaiter = semaphore->signal();
    std::this_thread::yield();
  }
  stop = true;
  semaphore->signal();
  waiter.join();
}

}  // namespace
