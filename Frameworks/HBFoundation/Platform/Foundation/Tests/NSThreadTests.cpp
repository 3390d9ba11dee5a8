// NSThread: thread numbers and objects per thread, which thread is the main one, the layout of
// call stacks and sleeping.
#include "HBFoundation/Platform/Foundation/NSThread.h"

#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Asks for its call stack while called by selector, so the stack passes through
// NSObject::performWithArguments in libHBFoundation, whose symbols are exported.
class TestStackReporter : public NSObject {
  HB_OBJECT(TestStackReporter, NSObject)
public:
  void report() { symbols = NSThread::callStackSymbols(); }
  std::vector<QString> symbols;

protected:
  TestStackReporter() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(TestStackReporter, NSObject) { HB_METHOD(b, "report", TestStackReporter, report); }

namespace {

// Runs body on a new thread and waits for it.
template <class F>
void onOtherThread(F body) {
  std::thread thread(body);
  thread.join();
}

TEST(NSThread, ThreadNumbersAreNonZeroStableAndUnique) {
  const uint64_t mine = NSCurrentThreadID();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(NSCurrentThreadID(), mine);

  std::mutex mutex;
  std::set<uint64_t> seen{mine};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      const uint64_t id = NSCurrentThreadID();
      const bool stable = NSCurrentThreadID() == id && NSThread::currentThread()->threadID() == id;
      std::lock_guard lock(mutex);
      EXPECT_TRUE(stable);
      EXPECT_NE(id, 0u);
      EXPECT_TRUE(seen.insert(id).second) << "thread number " << id << " given twice";
    });
  }
  for (std::thread& t : threads) t.join();
  // Numbers are not reused once a thread has ended.
  onOtherThread([&] { EXPECT_EQ(seen.count(NSCurrentThreadID()), 0u); });
}

TEST(NSThread, MainThreadIsTheFirstToMarkItself) {
  // The test main loads the library and may mark itself: either way this thread is the main one.
  EXPECT_TRUE(NSThread::isMainThread());
  NSThread::markMainThread();
  EXPECT_TRUE(NSThread::isMainThread());
  EXPECT_EQ(NSThread::mainThread(), NSThread::currentThread());

  const Ref<NSThread> main = NSThread::currentThread();
  onOtherThread([&] {
    EXPECT_FALSE(NSThread::isMainThread());
    NSThread::markMainThread();  // too late: the first mark stays
    EXPECT_FALSE(NSThread::isMainThread());
    EXPECT_EQ(NSThread::mainThread(), main);
  });
  EXPECT_TRUE(NSThread::isMainThread());
}

TEST(NSThread, OneObjectPerThreadReleasedWhenTheThreadEnds) {
  const Ref<NSThread> mine = NSThread::currentThread();
  EXPECT_EQ(NSThread::currentThread(), mine);
  EXPECT_EQ(mine->threadID(), NSCurrentThreadID());

  WeakRef<NSThread> other;
  onOtherThread([&] {
    const Ref<NSThread> current = NSThread::currentThread();
    EXPECT_NE(current, mine);
    EXPECT_EQ(NSThread::currentThread(), current);
    other = current;
    current->setName(u"worker"_qs);
    EXPECT_EQ(NSThread::currentThread()->name(), u"worker"_qs);
    // Each thread has a dictionary of its own, kept with its thread object.
    current->threadDictionary()->setObjectForKey(u"theirs"_qs, u"logger"_qs);
    EXPECT_EQ(NSThread::currentThread()->threadDictionary(), current->threadDictionary());
  });
  EXPECT_FALSE(other.lock());
  EXPECT_FALSE(mine->threadDictionary()->objectForKey(u"logger"_qs));
}

TEST(NSThread, NameIsNilUntilSetAndShowsInTheDescription) {
  Ref<NSThread> worker;
  onOtherThread([&] { worker = NSThread::currentThread(); });  // kept alive past its thread
  EXPECT_TRUE(worker->name().isNull());
  EXPECT_TRUE(worker->description().endsWith(u"{number = %1, name = (null)}"_qs.arg(worker->threadID())));
  worker->setName(u"loader"_qs);
  EXPECT_EQ(worker->name(), u"loader"_qs);
  EXPECT_TRUE(worker->description().endsWith(u", name = loader}"_qs));
  EXPECT_EQ(NS::unbox<QString>(NSThread::classObject()->propertyWithName(u"name"_qs)->get(worker.get())),
            u"loader"_qs);
}

TEST(NSThread, CallStackSymbolsStartAtTheCallerInThePlatformLayout) {
  const Ref<TestStackReporter> reporter = TestStackReporter::alloc();
  reporter->perform<void>(HB_SEL("report"));
  const std::vector<QString>& lines = reporter->symbols;
  ASSERT_GE(lines.size(), 3u);

  // "<index> <module> 0x<16 hex digits> <symbol or load address> + <offset>"
  const QRegularExpression layout(u"^(\\d+) +(\\S+) +0x[0-9a-f]{16} (.+) \\+ \\d+$"_qs);
  bool sawPerform = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].toStdString());
    const QRegularExpressionMatch match = layout.match(lines[i]);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(1).toULongLong(), i);
    EXPECT_FALSE(lines[i].contains(u"callStackSymbols"_qs));  // its own frame is left out
    if (match.captured(3).contains(u"NSObject::performWithArguments"_qs)) {
      sawPerform = true;
      EXPECT_EQ(match.captured(2), u"libHBFoundation.so"_qs);
    }
  }
  EXPECT_TRUE(sawPerform);
}

TEST(NSThread, SleepWaitsAtLeastTheIntervalAndIgnoresNonPositive) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  NSThread::sleepForTimeInterval(0);
  NSThread::sleepForTimeInterval(-5);
  NSThread::sleepForTimeInterval(NAN);
  NSThread::sleepUntilDate(NSDate::distantPast());
  NSThread::sleepUntilDate(nullptr);
  NSThread::sleepForTimeInterval(0.02);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
