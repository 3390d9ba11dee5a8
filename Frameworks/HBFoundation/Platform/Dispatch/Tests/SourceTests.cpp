// Source: timers on the manual clock (one-shot and repeating, coalesced missed firings,
// suspension, activation and cancellation), and the reactor's kinds: pipes read and written,
// descriptors closed, a forked child's exit, signals raised to ourselves, file changes.
#include "HBFoundation/Platform/Dispatch/Source.h"

#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using dispatch::Queue;
using dispatch::QueueRef;
using dispatch::Source;
using dispatch::SourceRef;
using dispatch::Time;
using DispatchTesting::kMillisecond;
using DispatchTesting::settle;

// A timer source on a serial queue that records the data of every handler run.
struct TimerFixture {
  HB::Testing::ManualClock clock;
  QueueRef queue = Queue::createSerial("timer");
  SourceRef source = Source::createTimer(queue);
  std::vector<uint64_t> runs;  // touched on the serial queue and after settle() only

  TimerFixture() {
    source->setEventHandler([this] { runs.push_back(source->data()); });
  }
  ~TimerFixture() { source->cancel(); }
  void advance(int64_t milliseconds) {
    clock.advance(milliseconds * kMillisecond);
    settle(queue);
  }
};

struct FiringRow {
  const char* name;
  int64_t intervalMilliseconds;  // 0: one-shot
  std::vector<int64_t> advances;  // milliseconds, each followed by settling
  std::vector<uint64_t> runs;     // data seen by each handler run, in order
};

class SourceTimerFiring : public testing::TestWithParam<FiringRow> {};

// Every row starts the timer 100 ms ahead.
TEST_P(SourceTimerFiring, HandlerRunsAndData) {
  const FiringRow& row = GetParam();
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterHost(100 * kMillisecond),
                           row.intervalMilliseconds ? row.intervalMilliseconds * kMillisecond
                                                    : Source::kOneShot,
                           0);
  fixture.source->resume();
  for (const int64_t step : row.advances) fixture.advance(step);
  EXPECT_EQ(fixture.runs, row.runs);
}

INSTANTIATE_TEST_SUITE_P(Rows, SourceTimerFiring, testing::Values(
    FiringRow{"OneShotBeforeDeadline", 0, {99}, {}},
    FiringRow{"OneShotFiresOnceOnly", 0, {100, 100, 1000}, {1}},
    FiringRow{"RepeatingEachInterval", 50, {100, 50, 50}, {1, 1, 1}},
    FiringRow{"RepeatingBetweenTicks", 50, {100, 49, 1}, {1, 1}},
    // Missed firings coalesce into one run whose data counts them: 100, 150, 200, 250.
    FiringRow{"MissedFiringsCoalesce", 50, {275}, {4}},
    FiringRow{"ScheduleKeepsItsPhaseAfterMissing", 50, {275, 24, 1}, {4, 1}}),
    [](const testing::TestParamInfo<FiringRow>& info) { return std::string(info.param.name); });

TEST(Source, NothingFiresBeforeTheFirstResume) {
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterHost(10 * kMillisecond), 10 * kMillisecond, 0);
  fixture.advance(100);
  EXPECT_TRUE(fixture.runs.empty());
  fixture.source->resume();  // activation arms the timer; its start passed long ago
  fixture.advance(0);
  ASSERT_EQ(fixture.runs.size(), 1u);
}

TEST(Source, SuspendedSourceHoldsFiringsAndDeliversThemOnResume) {
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterHost(100 * kMillisecond), 100 * kMillisecond, 0);
  fixture.source->resume();
  fixture.advance(100);
  fixture.source->suspend();
  fixture.advance(300);
  EXPECT_EQ(fixture.runs, std::vector<uint64_t>{1});
  fixture.source->resume();
  fixture.advance(0);
  EXPECT_EQ(fixture.runs, (std::vector<uint64_t>{1, 3}));
}

TEST(Source, WallTimerFollowsTheWallClock) {
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterWall(100 * kMillisecond), Source::kOneShot, 0);
  fixture.source->resume();
  fixture.advance(99);
  EXPECT_TRUE(fixture.runs.empty());
  fixture.advance(1);
  EXPECT_EQ(fixture.runs, std::vector<uint64_t>{1});
}

TEST(Source, CancelHandlerRunsOnceAndNoEventFollowsCancel) {
  TimerFixture fixture;
  DispatchTesting::EventCounter cancelled;
  fixture.source->setCancelHandler([&] { cancelled.add(); });
  fixture.source->setTimer(Time::afterHost(10 * kMillisecond), 10 * kMillisecond, 0);
  fixture.source->resume();
  fixture.advance(10);
  std::vector<std::thread> cancellers;
  for (int i = 0; i < 8; ++i) cancellers.emplace_back([&] { fixture.source->cancel(); });
  for (std::thread& canceller : cancellers) canceller.join();
  EXPECT_TRUE(fixture.source->isCancelled());
  fixture.advance(1000);
  ASSERT_TRUE(cancelled.waitFor(1));
  fixture.queue->sync([] {});
  EXPECT_EQ(cancelled.value(), 1);
  EXPECT_EQ(fixture.runs, std::vector<uint64_t>{1});
}

// On a concurrent target the cancel handler must still wait for a running event handler.
TEST(Source, CancelHandlerWaitsForTheRunningEventHandler) {
  HB::Testing::ManualClock clock;
  const SourceRef source = Source::createTimer(Queue::createConcurrent("cancel-order"));
  const dispatch::SemaphoreRef release = dispatch::Semaphore::create(0);
  DispatchTesting::EventCounter inHandler, cancelled;
  std::atomic<bool> handlerDone{false}, cancelAfterHandler{false};
  source->setEventHandler([&] {
    inHandler.add();
    release->wait(Time::distantFuture());
    handlerDone = true;
  });
  source->setCancelHandler([&] {
    cancelAfterHandler = handlerDone.load();
    cancelled.add();
  });
  source->setTimer(Time::afterHost(kMillisecond), Source::kOneShot, 0);
  source->resume();
  clock.advance(kMillisecond);
  ASSERT_TRUE(inHandler.waitFor(1));
  source->cancel();
  EXPECT_EQ(cancelled.value(), 0);  // certain: the handler is held on the semaphore
  release->signal();
  ASSERT_TRUE(cancelled.waitFor(1));
  EXPECT_TRUE(cancelAfterHandler);
}

TEST(Source, ResettingTheTimerReplacesTheSchedule) {
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterHost(100 * kMillisecond), Source::kOneShot, 0);
  fixture.source->resume();
  fixture.source->setTimer(Time::afterHost(300 * kMillisecond), Source::kOneShot, 0);
  fixture.advance(200);
  EXPECT_TRUE(fixture.runs.empty());
  fixture.advance(100);
  EXPECT_EQ(fixture.runs, std::vector<uint64_t>{1});
}

// MARK: Reactor-backed sources

// Records the data of every handler run (any thread) and lets a test wait for a condition on
// them with a real-time bound: reactor events come from the outside world, not the clock.
class Recorder {
public:
  void add(uint64_t data) {
    std::lock_guard lock(mutex_);
    runs_.push_back(data);
    changed_.notify_all();
  }
  std::vector<uint64_t> runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  template <class Predicate>
  bool waitUntil(Predicate predicate) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return predicate(runs_); });
  }
  bool waitForRuns(size_t count) const {
    return waitUntil([&](const std::vector<uint64_t>& runs) { return runs.size() >= count; });
  }

private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<uint64_t> runs_;
};

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    closeReadEnd();
    closeWriteEnd();
  }
  int readEnd() const { return fds[0]; }
  int writeEnd() const { return fds[1]; }
  void closeReadEnd() {
    if (fds[0] >= 0) ::close(std::exchange(fds[0], -1));
  }
  void closeWriteEnd() {
    if (fds[1] >= 0) ::close(std::exchange(fds[1], -1));
  }
  void write(const char* text) const { ASSERT_EQ(::write(fds[1], text, strlen(text)), ssize_t(strlen(text))); }
};

TEST(SourceReactor, ReadSourceReportsBytesAvailableAndEndOfFile) {
  Pipe pipe;
  const QueueRef queue = Queue::createSerial("read");
  const SourceRef source = Source::createRead(pipe.readEnd(), queue);
  ASSERT_TRUE(source);
  Recorder recorder;
  // The handler reads everything, so each write is one event.
  source->setEventHandler([&] {
    char buffer[64];
    while (::read(pipe.readEnd(), buffer, sizeof buffer) > 0) {
    }
    recorder.add(source->data());  // after reading: the test writes again once it sees this
  });
  source->resume();
  pipe.write("hello");
  ASSERT_TRUE(recorder.waitForRuns(1));
  EXPECT_EQ(recorder.runs()[0], 5u);
  pipe.write("abc");
  ASSERT_TRUE(recorder.waitForRuns(2));
  EXPECT_EQ(recorder.runs()[1], 3u);
  pipe.closeWriteEnd();  // end of file: readable with nothing to read
  ASSERT_TRUE(recorder.waitForRuns(3));
  EXPECT_EQ(recorder.runs()[2], 0u);
  source->cancel();
  queue->sync([] {});  // a run under way ends before the test's locals go
}

// Data that nobody reads wakes the handler once per run, not in a loop, and the handler sees
// the latest amount.
TEST(SourceReactor, UnreadDataFiresAgainOnlyAfterTheHandlerRan) {
  Pipe pipe;
  const QueueRef queue = Queue::createSerial("read-unread");
  const SourceRef source = Source::createRead(pipe.readEnd(), queue);
  Recorder recorder;
  const dispatch::SemaphoreRef release = dispatch::Semaphore::create(0);
  source->setEventHandler([&] {
    recorder.add(source->data());
    if (recorder.runs().size() == 1) release->wait(Time::distantFuture());
  });
  source->resume();
  pipe.write("ab");
  ASSERT_TRUE(recorder.waitForRuns(1));
  pipe.write("cde");  // while the first run is held
  release->signal();
  ASSERT_TRUE(recorder.waitForRuns(2));
  EXPECT_EQ(recorder.runs()[1], 5u);
  source->cancel();
  queue->sync([] {});
}

TEST(SourceReactor, WriteSourceReportsSpaceAndFiresWhenSpaceReturns) {
  Pipe pipe;
  const int capacity = ::fcntl(pipe.writeEnd(), F_GETPIPE_SZ);
  std::vector<char> chunk(size_t(capacity), 'x');
  ASSERT_EQ(::write(pipe.writeEnd(), chunk.data(), chunk.size()), ssize_t(capacity));  // full
  const QueueRef queue = Queue::createSerial("write");
  const SourceRef source = Source::createWrite(pipe.writeEnd(), queue);
  Recorder recorder;
  std::atomic<bool> drained{false};
  DispatchTesting::EventCounter suspended;
  source->setEventHandler([&] {
    recorder.add(source->data());
    if (!drained) return;
    source->suspend();  // one report of the returned space is enough
    suspended.add();
  });
  source->resume();
  ASSERT_EQ(::read(pipe.readEnd(), chunk.data(), chunk.size()), ssize_t(capacity));
  drained = true;
  ASSERT_TRUE(suspended.waitFor(1));
  EXPECT_EQ(recorder.runs().front(), uint64_t(capacity));  // the first run came only after draining
  source->resume();
  source->cancel();
  queue->sync([] {});  // a run under way ends before the test's locals go
}

// The source watches its own duplicate: the owner closing the descriptor early neither stops
// it nor leaves a watch on a reused number, and cancelling closes the duplicate, so the pipe's
// read side is then fully closed.
TEST(SourceReactor, OwnersDescriptorMayCloseEarlyAndCancelClosesTheSourcesCopy) {
  Pipe pipe;
  const QueueRef queue = Queue::createSerial("read-close");
  const SourceRef source = Source::createRead(pipe.readEnd(), queue);
  Recorder recorder;
  DispatchTesting::EventCounter cancelled;
  source->setEventHandler([&] {
    recorder.add(source->data());
    source->cancel();
  });
  source->setCancelHandler([&] { cancelled.add(); });
  source->resume();
  pipe.closeReadEnd();
  pipe.write("x");
  ASSERT_TRUE(recorder.waitForRuns(1));
  EXPECT_EQ(recorder.runs()[0], 1u);
  ASSERT_TRUE(cancelled.waitFor(1));
  ::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(::write(pipe.writeEnd(), "y", 1), -1);
  EXPECT_EQ(errno, EPIPE);
}

TEST(SourceReactor, DescriptorsThatAreNotOpenMakeNoSource) {
  EXPECT_FALSE(Source::createRead(-1, nullptr));
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(fd);
  EXPECT_FALSE(Source::createWrite(fd, nullptr));
  EXPECT_FALSE(Source::createVnode(fd, Source::kVnodeWrite, nullptr));
}

// A regular file is always ready: the read source reports what is left to read.
TEST(SourceReactor, ReadSourceOnARegularFileReportsTheBytesLeft) {
  QTemporaryDir folder;
  const std::string path = (folder.path() + "/data").toStdString();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::write(fd, "0123456789", 10), 10);
  ASSERT_EQ(::lseek(fd, 4, SEEK_SET), 4);
  const QueueRef queue = Queue::createSerial("file-read");
  const SourceRef source = Source::createRead(fd, queue);
  Recorder recorder;
  source->setEventHandler([&] {
    recorder.add(source->data());
    ::lseek(fd, 0, SEEK_END);  // read it all: no further run
  });
  source->resume();
  ASSERT_TRUE(recorder.waitForRuns(1));
  queue->sync([] {});
  EXPECT_EQ(recorder.runs(), std::vector<uint64_t>{6});
  source->cancel();
  queue->sync([] {});
  ::close(fd);
}

TEST(SourceReactor, ProcessSourceReportsAChildsExitWithItsStatus) {
  Pipe gate;  // the child exits once the source watches it
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte;
    while (::read(gate.readEnd(), &byte, 1) < 0 && errno == EAGAIN) {
    }
    ::_exit(7);
  }
  const QueueRef queue = Queue::createSerial("process");
  const SourceRef source = Source::createProcess(child, Source::kProcessExit, queue);
  ASSERT_TRUE(source);
  Recorder recorder;
  source->setEventHandler([&] { recorder.add(source->data()); });
  source->resume();
  gate.write("go");
  ASSERT_TRUE(recorder.waitForRuns(1));
  EXPECT_EQ(recorder.runs()[0], Source::kProcessExit);
  ASSERT_TRUE(WIFEXITED(source->exitStatus()));
  EXPECT_EQ(WEXITSTATUS(source->exitStatus()), 7);
  // WNOWAIT: the parent still reaps its child.
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  source->cancel();
  queue->sync([] {});
  // Reaped: that process is gone, so no source can name it.
  EXPECT_FALSE(Source::createProcess(child, Source::kProcessExit, queue));
}

// Restores a signal's disposition when the test ends.
struct SignalDisposition {
  int signal;
  struct sigaction saved {};
  explicit SignalDisposition(int s) : signal(s) { ::sigaction(signal, nullptr, &saved); }
  ~SignalDisposition() { ::sigaction(signal, &saved, nullptr); }
};

TEST(SourceReactor, SignalSourceCountsDeliveriesOfAnIgnoredSignal) {
  SignalDisposition restore(SIGUSR1);
  ::signal(SIGUSR1, SIG_IGN);  // as the platform requires: the source does not stop the default action
  const QueueRef queue = Queue::createSerial("signal");
  const SourceRef source = Source::createSignal(SIGUSR1, queue);
  ASSERT_TRUE(source);
  Recorder recorder;
  source->setEventHandler([&] { recorder.add(source->data()); });
  source->resume();
  ::raise(SIGUSR1);
  ::raise(SIGUSR1);
  ASSERT_TRUE(recorder.waitUntil([](const std::vector<uint64_t>& runs) {
    uint64_t total = 0;
    for (const uint64_t count : runs) total += count;
    return total == 2;
  }));
  source->cancel();
  queue->sync([] {});  // a run under way ends before the test's locals go
}

std::atomic<int> oldHandlerCalls{0};

// The source keeps the disposition it found: a handler the program installed still runs.
TEST(SourceReactor, SignalSourceKeepsTheProgramsHandler) {
  SignalDisposition restore(SIGUSR2);
  ::signal(SIGUSR2, [](int) { oldHandlerCalls.fetch_add(1); });
  const QueueRef queue = Queue::createSerial("signal-chain");
  const SourceRef source = Source::createSignal(SIGUSR2, queue);
  Recorder recorder;
  source->setEventHandler([&] { recorder.add(source->data()); });
  source->resume();
  ::raise(SIGUSR2);
  ASSERT_TRUE(recorder.waitForRuns(1));
  EXPECT_EQ(recorder.runs()[0], 1u);
  EXPECT_EQ(oldHandlerCalls.load(), 1);
  source->cancel();
  queue->sync([] {});  // a run under way ends before the test's locals go
}

TEST(SourceReactor, SignalsThatCannotBeCaughtMakeNoSource) {
  EXPECT_FALSE(Source::createSignal(SIGKILL, nullptr));
  EXPECT_FALSE(Source::createSignal(SIGSTOP, nullptr));
  EXPECT_FALSE(Source::createSignal(0, nullptr));
  EXPECT_FALSE(Source::createSignal(NSIG, nullptr));
}

struct VnodeFixture {
  QTemporaryDir folder;
  std::string path = (folder.path() + "/watched").toStdString();
  int fd = -1;
  QueueRef queue = Queue::createSerial("vnode");
  SourceRef source;
  Recorder recorder;

  explicit VnodeFixture(uint64_t mask) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    source = Source::createVnode(fd, mask, queue);
    source->setEventHandler([this] { recorder.add(source->data()); });
    source->resume();
  }
  ~VnodeFixture() {
    source->cancel();
    queue->sync([] {});
    ::close(fd);
  }
  // Waits for the flags to show up (events may arrive in more than one run).
  uint64_t waitForFlags(uint64_t flags) {
    uint64_t seen = 0;
    recorder.waitUntil([&](const std::vector<uint64_t>& runs) {
      seen = 0;
      for (const uint64_t run : runs) seen |= run;
      return (seen & flags) == flags;
    });
    return seen;
  }
};

struct VnodeRow {
  const char* name;
  uint64_t mask;
  void (*change)(VnodeFixture&);
  uint64_t expected;  // must all be seen
  uint64_t excluded;  // must not be seen
};

class SourceVnode : public testing::TestWithParam<VnodeRow> {};

TEST_P(SourceVnode, ReportsTheChangeWithinTheMask) {
  const VnodeRow& row = GetParam();
  VnodeFixture fixture(row.mask);
  row.change(fixture);
  const uint64_t seen = fixture.waitForFlags(row.expected);
  EXPECT_EQ(seen & row.expected, row.expected);
  EXPECT_EQ(seen & row.excluded, 0u);
  EXPECT_EQ(seen & ~row.mask, 0u);
}

constexpr uint64_t kAllVnode = Source::kVnodeDelete | Source::kVnodeWrite | Source::kVnodeExtend |
                               Source::kVnodeAttrib | Source::kVnodeLink | Source::kVnodeRename;

INSTANTIATE_TEST_SUITE_P(Rows, SourceVnode, testing::Values(
    VnodeRow{"AppendIsWriteAndExtend", kAllVnode,
             [](VnodeFixture& f) { ASSERT_EQ(::write(f.fd, "abc", 3), 3); },
             Source::kVnodeWrite | Source::kVnodeExtend, Source::kVnodeDelete},
    VnodeRow{"MaskFiltersExtend", Source::kVnodeWrite,
             [](VnodeFixture& f) { ASSERT_EQ(::write(f.fd, "abc", 3), 3); },
             Source::kVnodeWrite, Source::kVnodeExtend},
    // The file lives on while open: unlinking shows as the last link going.
    VnodeRow{"UnlinkIsDelete", kAllVnode,
             [](VnodeFixture& f) { ASSERT_EQ(::unlink(f.path.c_str()), 0); },
             Source::kVnodeDelete | Source::kVnodeLink, 0},
    VnodeRow{"RenameIsRename", kAllVnode,
             [](VnodeFixture& f) { ASSERT_EQ(::rename(f.path.c_str(), (f.path + ".moved").c_str()), 0); },
             Source::kVnodeRename, Source::kVnodeDelete},
    VnodeRow{"ChmodIsAttrib", kAllVnode,
             [](VnodeFixture& f) { ASSERT_EQ(::fchmod(f.fd, 0644), 0); },
             Source::kVnodeAttrib, Source::kVnodeLink}),
    [](const testing::TestParamInfo<VnodeRow>& info) { return std::string(info.param.name); });

// Pressure cannot be made on demand; the source is made either way and cancels cleanly.
TEST(SourceReactor, MemoryPressureSourceIsMadeAndCancels) {
  const QueueRef queue = Queue::createSerial("pressure");
  const SourceRef source = Source::createMemoryPressure(
      Source::kMemoryPressureWarn | Source::kMemoryPressureCritical, queue);
  ASSERT_TRUE(source);
  DispatchTesting::EventCounter cancelled;
  source->setCancelHandler([&] { cancelled.add(); });
  source->resume();
  source->cancel();
  EXPECT_TRUE(cancelled.waitFor(1));
}

}  // namespace
