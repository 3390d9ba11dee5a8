// HBLog: which logger a thread gets and keeps (creation block, user default, decided once per
// process), the logging functions, and HBLogToString's swap and restore.
#include "HBFoundation/Logging/HBLog.h"

#include "HBFoundation/Logging/HBLog-Internal.h"
#include "HBFoundation/Logging/HBNSLogLogger.h"
#include "HBFoundation/Logging/HBPrintfLogger.h"
#include "HBFoundation/Logging/HBStringLogger.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Testing/HBTemporaryDefaults.h"

#include <functional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace {

const QString kKey = u"HBLogger"_qs;

// Runs the body on a new thread and waits for it, so the body sees a thread without a logger.
void onNewThread(const std::function<void()>& body) {
  std::thread thread(body);
  thread.join();
}

Id threadEntry() { return NSThread::currentThread()->threadDictionary()->objectForKey(kKey); }

TEST(HBLog, EachThreadMakesItsLoggerOnceAndKeepsItForItsLife) {
  const Ref<HBLogger> mine = hb_logger();
  ASSERT_TRUE(mine);
  EXPECT_EQ(hb_logger().get(), mine.get());
  EXPECT_EQ(threadEntry().get(), mine.get());

  WeakRef<HBLogger> theirs;
  onNewThread([&] {
    EXPECT_FALSE(threadEntry());  // nothing until the first log call
    const Ref<HBLogger> logger = hb_logger();
    EXPECT_NE(logger.get(), mine.get());
    theirs = logger.get();
  });
  EXPECT_FALSE(theirs.lock());  // went with its thread
}

TEST(HBLog, CreationBlockMakesTheLoggersOfLaterThreadsOnly) {
  const Ref<HBLogger> before = hb_logger();
  int calls = 0;
  Ref<HBStringLogger> made;
  HBLogSetLoggerCreationBlock([&]() -> Ref<HBLogger> {
    ++calls;
    made = HBStringLogger::alloc();
    return made;
  });
  HB::ScopeExit removeBlock([] { HBLogSetLoggerCreationBlock(nullptr); });

  EXPECT_EQ(hb_logger().get(), before.get());  // loggers already made stay
  onNewThread([&] {
    HBLog(u"%@ %d\n"_qs, u"from block"_qs, 1);
    EXPECT_EQ(hb_logger().get(), made.get());
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(made->result(), u"from block 1\n"_qs);

  // A block that answers nil leaves the choice to the user default.
  HBLogSetLoggerCreationBlock([&]() -> Ref<HBLogger> {
    ++calls;
    return nullptr;
  });
  onNewThread([&] {
    const Ref<HBLogger> logger = hb_logger();
    EXPECT_TRUE(logger.as<HBPrintfLogger>() || logger.as<HBNSLogLogger>());
  });
  EXPECT_EQ(calls, 2);

  HBLogSetLoggerCreationBlock(nullptr);
  onNewThread([&] { EXPECT_FALSE(hb_logger().as<HBStringLogger>()); });
  EXPECT_EQ(calls, 2);
}

TEST(HBLog, LoggingFunctionsFormatAndNestThroughTheThreadsLogger) {
  struct Row {
    const char* name;
    std::function<void()> body;
    QString expected;
  };
  const Row rows[] = {
      {"NothingLogged", [] {}, u""_qs},
      {"Formatted", [] { HBLog(u"%@ = %d, %.2f\n"_qs, u"rows"_qs, 3, 0.5); }, u"rows = 3, 0.50\n"_qs},
      {"NilObject", [] { hb_log(u"%@\n"_qs, Id()); }, u"(null)\n"_qs},
      {"HBLognFinishesTheLine", [] { HBLogn(u"a%d"_qs, 1); HBLogn(u"b"_qs); }, u"a1\nb\n"_qs},
      {"ArgumentListForm", [] { HBLogv(u"%@-%@\n"_qs, NSFormatArguments::pack(u"x"_qs, u"y"_qs)); }, u"x-y\n"_qs},
      {"ArgumentTextIsSplitToo", [] { HBLog(u"%@\n"_qs, u"a\\nb"_qs); }, u"a\nb\n"_qs},
      {"PushPopAndBrackets",
       [] {
         hb_log_setBrackets(true);
         hb_log_push();
         HBLog(u"a\n"_qs);
         hb_log_push();
         HBLog(u"b\n"_qs);
         hb_log_pop();
         hb_log_pop();
       },
       u"{  a\n   {  b\n   }\n}\n"_qs},
      {"InsetString",
       [] {
         hb_log_push();
         HBLog(u"[%@]\n"_qs, hb_log_inset());
         hb_log_pop();
         HBLog(u"[%@]\n"_qs, hb_log_inset());
       },
       u"   [   ]\n[]\n"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HBLogToString(row.body), row.expected);
  }
}

TEST(HBLogToString, PutsBackTheLoggerOrTheAbsenceOfOne) {
  const Ref<HBLogger> before = hb_logger();
  QString inner;
  const QString outer = HBLogToString([&] {
    HBLog(u"outer\n"_qs);
    inner = HBLogToString([] { HBLog(u"inner\n"_qs); });
    HBLog(u"outer again\n"_qs);
  });
  EXPECT_EQ(inner, u"inner\n"_qs);
  EXPECT_EQ(outer, u"outer\nouter again\n"_qs);
  EXPECT_EQ(hb_logger().get(), before.get());

  onNewThread([] {
    EXPECT_EQ(HBLogToString([] { HBLog(u"x"_qs); }), u"x"_qs);
    EXPECT_FALSE(threadEntry());  // there was none before, so none after
  });
  EXPECT_EQ(HBLogToString(nullptr), u""_qs);
}

TEST(HBLogToString, PutsBackTheLoggerWhenTheBlockThrows) {
  const Ref<HBLogger> before = hb_logger();
  EXPECT_THROW(HBLogToString([] {
                 HBLog(u"half"_qs);
                 throw std::runtime_error("failed");
               }),
               std::runtime_error);
  EXPECT_EQ(hb_logger().get(), before.get());
}

TEST(HBLog, AnyValueOfTheUserDefaultSelectsTheSystemLog) {
  struct Row {
    const char* name;
    Id value;  // nil: the key is absent
    bool selects;
  };
  const Row rows[] = {
      {"Absent", Id(), false},
      {"Yes", NSNumber::numberWithBool(true), true},
      {"No", NSNumber::numberWithBool(false), true},  // presence counts, not truth
      {"Zero", NS::box(0), true},
      {"TextNO", Id(u"NO"_qs), true},
      {"EmptyText", Id(u""_qs), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HB::Testing::HBTemporaryDefaults defaults;
    if (row.value) defaults->setObjectForKey(row.value, u"use_NSLog_for_HBLog"_qs);
    EXPECT_EQ(HB::Logging::defaultsSelectSystemLog(defaults.defaults().get()), row.selects);
  }
  EXPECT_FALSE(HB::Logging::defaultsSelectSystemLog(nullptr));
}

TEST(HBLog, TheUserDefaultIsReadOncePerProcess) {
  const Ref<NSUserDefaults> standard = NSUserDefaults::standardUserDefaults();
  HB::ScopeExit cleanUp([&] {
    standard->removeObjectForKey(u"use_NSLog_for_HBLog"_qs);
    HB::Logging::forgetSystemLogDecision();
  });
  HB::Logging::forgetSystemLogDecision();
  standard->setObjectForKey(NSNumber::numberWithBool(false), u"use_NSLog_for_HBLog"_qs);
  onNewThread([] { EXPECT_TRUE(hb_logger().as<HBNSLogLogger>()); });

  standard->removeObjectForKey(u"use_NSLog_for_HBLog"_qs);
  onNewThread([] { EXPECT_TRUE(hb_logger().as<HBNSLogLogger>()); });  // decided already

  HB::Logging::forgetSystemLogDecision();  // as at the next launch
  onNewThread([] { EXPECT_TRUE(hb_logger().as<HBPrintfLogger>()); });
}

}  // namespace
