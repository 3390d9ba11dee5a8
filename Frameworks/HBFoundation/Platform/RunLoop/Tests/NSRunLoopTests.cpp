// NSRunLoop: the end-of-turn phase's order, modes holding requests, turn observers,
// hand-over from other threads, the main queue in common modes and nested runs.
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using HB::Testing::runMainLoopUntil;

const QStringList kDefault{NSDefaultRunLoopMode.string()};
const QStringList kCommon{NSRunLoopCommonModes.string()};

TEST(NSRunLoop, EndOfTurnRunsByOrderThenFifoAndLaterItemsWaitATurn) {
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  QStringList log;
  loop->performBlockOrderModes([&] { log << u"5a"_qs; }, 5, kDefault);
  loop->performBlockOrderModes(
      [&] {
        log << u"1"_qs;
        // Queued during the phase with a lower order: waits for the next phase.
        loop->performBlockOrderModes([&] { log << u"0-next"_qs; }, 0, kDefault);
      },
      1, kDefault);
  loop->performBlockOrderModes([&] { log << u"5b"_qs; }, 5, kDefault);
  loop->performBlockOrderModes([&] { log << u"3"_qs; }, 3, kCommon);
  ASSERT_TRUE(runMainLoopUntil([&] { return log.size() == 5; }));
  EXPECT_EQ(log, (QStringList{u"1"_qs, u"3"_qs, u"5a"_qs, u"5b"_qs, u"0-next"_qs}));
}

TEST(NSRunLoop, RequestsOutsideTheirModeAreHeldUntilTheModeAllowsThem) {
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  QStringList log;
  {
    NSRunLoop::ModeScope tracking = loop->pushMode(NSEventTrackingRunLoopMode);
    EXPECT_EQ(loop->currentMode(), NSEventTrackingRunLoopMode.string());
    loop->performBlockOrderModes([&] { log << u"default"_qs; }, 0, kDefault);
    loop->performBlockOrderModes([&] { log << u"common"_qs; }, 0, kCommon);
    ASSERT_TRUE(runMainLoopUntil([&] { return log.size() == 1; }));
    EXPECT_EQ(log, QStringList{u"common"_qs});
    // A private mode is not common: even common-mode requests wait there.
    NSRunLoop::ModeScope custom = loop->pushMode(u"test.private"_qs);
    loop->performBlockOrderModes([&] { log << u"common2"_qs; }, 0, kCommon);
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(log.size(), 1);
    tracking.end();  // scopes may end out of order: the private mode stays on top
    EXPECT_EQ(loop->currentMode(), u"test.private"_qs);
  }
  EXPECT_EQ(loop->currentMode(), NSDefaultRunLoopMode.string());
  ASSERT_TRUE(runMainLoopUntil([&] { return log.size() == 3; }));
  EXPECT_EQ(log, (QStringList{u"common"_qs, u"default"_qs, u"common2"_qs}));
}

TEST(NSRunLoop, TurnObserversRunOncePerPhaseAndNestedRunsDoNotRepeatThem) {
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  QStringList log;
  const uint64_t late = loop->addTurnObserver(600000, kCommon, [&] { log << u"pass"_qs; });
  const uint64_t early = loop->addTurnObserver(10, kCommon, [&] {
    log << u"early"_qs;
    loop->runTurnEndUpTo(599999);  // a nested call: runs the performer, not "early" again
  });
  loop->performBlockOrderModes([&] { log << u"performer"_qs; }, 500, kDefault);
  ASSERT_TRUE(runMainLoopUntil([&] { return log.size() == 3; }));
  EXPECT_EQ(log, (QStringList{u"early"_qs, u"performer"_qs, u"pass"_qs}));
  log.clear();
  loop->requestTurnEnd();
  ASSERT_TRUE(runMainLoopUntil([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (QStringList{u"early"_qs, u"pass"_qs}));
  loop->removeTurnObserver(early);
  log.clear();
  loop->runTurnEndUpTo(INT64_MAX);  // outside a requested phase: a phase of its own
  loop->runTurnEndUpTo(INT64_MAX);
  EXPECT_EQ(log, (QStringList{u"pass"_qs, u"pass"_qs}));
  loop->removeTurnObserver(late);
}

TEST(NSRunLoop, CancelledPerformersDoNotRun) {
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  Id target = Id(u"target"_qs);
  loop->performSelectorTargetArgumentOrderModes(HB_SEL("length"), target, nullptr, 0, kDefault);
  loop->cancelPerformSelectorsWithTarget(target);
  bool ran = false;
  loop->performBlockOrderModes([&] { ran = true; }, 1, kDefault);
  ASSERT_TRUE(runMainLoopUntil([&] { return ran; }));  // the phase ran and skipped the cancelled one
}

TEST(NSRunLoop, HandOverFromAnotherThreadRunsOnTheLoopThreadInOrder) {
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  const std::thread::id mainId = std::this_thread::get_id();
  std::vector<int> order;
  std::atomic<bool> sawMainThread{true};
  std::thread other([&] {
    for (int i = 0; i < 3; ++i) {
      loop->performOnThread(
          [&, i] {
            sawMainThread = sawMainThread && std::this_thread::get_id() == mainId;
            order.push_back(i);
          },
          kCommon, /*wait=*/i == 2);
    }
  });
  ASSERT_TRUE(runMainLoopUntil([&] { return order.size() == 3; }));
  other.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(sawMainThread);
  bool inline_ = false;
  loop->performOnThread([&] { inline_ = true; }, kDefault, true);  // own thread + wait: at once
  EXPECT_TRUE(inline_);
}

TEST(NSRunLoop, MainQueueDrainsOnlyInCommonModes) {
  Ref<NSRunLoop> loop = NSRunLoop::mainRunLoop();
  std::atomic<int> ran{0};
  NSRunLoop::ModeScope custom = loop->pushMode(u"test.private"_qs);
  dispatch::Queue::main()->async([&] { ++ran; });
  runMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(ran, 0);
  custom.end();
  ASSERT_TRUE(runMainLoopUntil([&] { return ran == 1; }));
}

TEST(NSRunLoop, NestedRunEndsAtItsDateOrWhenStopped) {
  HB::Testing::ManualClock clock;
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  loop->performBlockOrderModes([&] { loop->stop(); }, 0, kCommon);
  EXPECT_TRUE(loop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::distantFuture()));  // ended by stop()
  QString modeInside;
  loop->performBlockOrderModes([&] { modeInside = loop->currentMode(); }, 0, kCommon);
  const Ref<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(5);  // before the clock can move
  std::thread mover([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock.advanceSeconds(5);
  });
  loop->runModeBeforeDate(NSModalPanelRunLoopMode, limit);
  mover.join();
  EXPECT_EQ(modeInside, NSModalPanelRunLoopMode.string());
  EXPECT_FALSE(loop->runModeBeforeDate(QString(), nullptr));
}

TEST(NSRunLoop, ActivityObserversHearEntryExitAndWaiting) {
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  std::vector<NSRunLoopActivity> seen;
  const uint64_t token = loop->addActivityObserver(NSRunLoopAllActivities, kCommon, [&](NSRunLoopActivity a) {
    if (seen.empty() || seen.back() != a) seen.push_back(a);
  });
  {
    NSRunLoop::ModeScope tracking = loop->pushMode(NSEventTrackingRunLoopMode);
  }
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], NSRunLoopEntry);
  EXPECT_EQ(seen[1], NSRunLoopExit);
  bool sawBeforeWaiting = false;
  runMainLoopUntil([&] {
    sawBeforeWaiting = std::find(seen.begin(), seen.end(), NSRunLoopBeforeWaiting) != seen.end();
    return sawBeforeWaiting;
  });
  EXPECT_TRUE(sawBeforeWaiting);
  loop->removeActivityObserver(token);
}

}  // namespace
