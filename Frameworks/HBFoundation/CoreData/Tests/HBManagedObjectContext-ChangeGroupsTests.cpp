// HBManagedObjectContext(ChangeGroups): implicit and explicit groups, the delayed trigger, the
// moments and their restrictions, the needs-perform mask, names and undo groups.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBUndoManager.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Testing/HBStandardErrorCapture.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/Foundation/NSError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A main-queue context and the notifications it posts, in order ("open", "close", "needs:<r>").
class ChangeGroupsTest : public ::testing::Test {
protected:
  void SetUp() override {
    context = HBManagedObjectContext::alloc()->init();
    ASSERT_TRUE(context);
    const Ref<NSNotificationCenter> center = NSNotificationCenter::defaultCenter();
    observers.push_back(center->addObserverForNameObjectUsingBlock(
        HBManagedObjectContextDidOpenRootChangeGroupNotification, Id(context),
        [this](Ref<NSNotification>) { events.push_back("open"); }));
    observers.push_back(center->addObserverForNameObjectUsingBlock(
        HBManagedObjectContextDidCloseRootChangeGroupNotification, Id(context),
        [this](Ref<NSNotification>) { events.push_back("close"); }));
    observers.push_back(center->addObserverForNameObjectUsingBlock(
        HBManagedObjectContextNeedsPerformPendingActionsNotification, Id(context), [this](Ref<NSNotification> n) {
          const Ref<NSNumber> r = n->userInfo()->objectForKey(Id(QString(HBManagedObjectPerformMomentRestrictionKey)))
                                      .as<NSNumber>();
          events.push_back("needs:" + std::to_string(r ? r->intValue() : -99));
        }));
  }

  void TearDown() override {
    for (const Id& observer : observers) NSNotificationCenter::defaultCenter()->removeObserver(observer);
    context->dispose();
  }

  // Runs the main queue until the context has no open group.
  void nextTurn() { ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return !context->isInChangeGroup(); })); }

  Ref<HBManagedObjectContext> context;
  std::vector<Id> observers;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(ChangeGroupsTest, ChangesOfOneTurnShareOneImplicitRootGroup) {
  context->ensureOpenChangeGroup();
  context->ensureOpenChangeGroup();
  context->ensureOpenChangeGroup();
  EXPECT_EQ(context->changeGroupingLevel(), 1u);
  EXPECT_TRUE(context->isInChangeGroup());
  EXPECT_FALSE(context->isInExplictChangeGroup());
  nextTurn();
  EXPECT_EQ(events, (Events{"open", "close"}));
}

TEST_F(ChangeGroupsTest, InnerExplicitGroupPerformsOnlyMomentOne) {
  std::vector<int> ran;
  context->ensureOpenChangeGroup();
  context->openChangeGroup();
  EXPECT_TRUE(context->isInExplictChangeGroup());
  context->delayedPerformWithMomentRestrictionBlock(0, [&] { ran.push_back(0); });
  context->delayedPerformWithMomentRestrictionBlock(1, [&] { ran.push_back(1); });
  context->closeChangeGroup();
  EXPECT_EQ(ran, (std::vector<int>{1}));  // restriction 0 waits for the root group's close
  EXPECT_EQ(context->changeGroupingLevel(), 1u);
  nextTurn();
  EXPECT_EQ(ran, (std::vector<int>{1, 0}));
}

TEST_F(ChangeGroupsTest, TriggerFiringInsideAnExplicitGroupLeavesTheCallersGroupAsRoot) {
  int momentOneBlocks = 0;
  context->ensureOpenChangeGroup();
  context->openChangeGroup();
  context->delayedPerformWithMomentRestrictionBlock(1, [&] { ++momentOneBlocks; });
  // The trigger: the level drops to 1 (moment 1), and moment 1 runs again for the open group.
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return context->changeGroupingLevel() == 1; }));
  EXPECT_EQ(momentOneBlocks, 1);
  EXPECT_TRUE(context->isInExplictChangeGroup());
  EXPECT_EQ(events, (Events{"open", "needs:1"}));
  context->closeChangeGroup();
  EXPECT_FALSE(context->isInChangeGroup());
  EXPECT_EQ(events.back(), "close");
}

TEST_F(ChangeGroupsTest, RestrictionThreeRunsAfterTheDidCloseNotification) {
  context->openChangeGroup();
  context->delayedPerformWithMomentRestrictionBlock(3, [&] { events.push_back("block3"); });
  context->delayedPerformWithMomentRestrictionBlock(0, [&] { events.push_back("block0"); });
  context->closeChangeGroup();
  EXPECT_EQ(events, (Events{"open", "needs:3", "needs:0", "block0", "close", "block3"}));
}

// Which restrictions each moment runs.
TEST_F(ChangeGroupsTest, EachMomentRunsItsRestrictions) {
  struct Row {
    HBPerformMoment moment;
    std::vector<int> runs;
  };
  const Row rows[] = {
      {HBPerformMomentRootGroupClosing, {0, 1, 2, 4, 40, -1}},
      {HBPerformMomentIntermediate, {1, 2}},
      {HBPerformMomentMinimal, {2}},
      {HBPerformMomentRootGroupClosed, {3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("moment " + std::to_string(row.moment));
    context->openChangeGroup();
    std::vector<int> ran;
    for (int restriction : {0, 1, 2, 3, 4, 40, -1}) {
      context->delayedPerformWithMomentRestrictionBlock(restriction, [&ran, restriction] { ran.push_back(restriction); });
    }
    EXPECT_TRUE(context->performDelayedBlocksAtMoment(row.moment));
    EXPECT_EQ(ran, row.runs);
    // The rest runs when the group closes (moment 0, then 3), so nothing leaks into the next row.
    context->closeChangeGroup();
    EXPECT_EQ(ran.size(), 7u);
  }
}

TEST_F(ChangeGroupsTest, BlockRegisteredWhileRunningRunsInTheNextRepetition) {
  std::vector<std::string> ran;
  context->openChangeGroup();
  context->delayedPerformWithMomentRestrictionBlock(1, [&] {
    ran.push_back("first");
    context->delayedPerformWithMomentRestrictionBlock(1, [&] { ran.push_back("second"); });
  });
  context->delayedPerformWithMomentRestrictionBlock(1, [&] { ran.push_back("third"); });
  context->performPendingActionsAtMoment(HBPerformMomentIntermediate);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third", "second"}));
  context->closeChangeGroup();
}

TEST_F(ChangeGroupsTest, EndlessBlocksGiveUpAfterTwentyOneRepetitionsAndClearTheMask) {
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    context->delayedPerformWithMomentRestrictionBlock(1, again);
  };
  context->openChangeGroup();
  context->openChangeGroup();
  context->delayedPerformWithMomentRestrictionBlock(1, again);
  EXPECT_NE(context->needsPerformPendingActionsNotificationsMask() & 2u, 0u);
  QByteArray log;
  {
    HB::Testing::StandardErrorCapture capture;
    context->performPendingActionsAtMoment(HBPerformMomentIntermediate);
    log = capture.text();
  }
  EXPECT_EQ(runs, 21);
  EXPECT_TRUE(log.contains("performPendingActionsAtMoment not finished after 21 repetitions, giving up."));
  EXPECT_EQ(context->needsPerformPendingActionsNotificationsMask() & 6u, 0u);
  // The remaining work stays queued; stop it from going on forever.
  again = [&] { ++runs; };
  context->closeChangeGroup();
  context->closeChangeGroup();
}

TEST_F(ChangeGroupsTest, MomentTwoNeitherFlushesNorNotifies) {
  int ran = 0;
  context->openChangeGroup();
  context->delayedPerformWithMomentRestrictionBlock(2, [&] { ++ran; });
  context->delayedPerformWithMomentRestrictionBlock(1, [&] { ++ran; });
  context->performPendingActionsAtMoment(HBPerformMomentMinimal);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(context->needsPerformPendingActionsNotificationsMask() & 4u, 0u);  // bit 2 cleared
  EXPECT_NE(context->needsPerformPendingActionsNotificationsMask() & 2u, 0u);  // bit 1 kept
  context->closeChangeGroup();
  EXPECT_EQ(ran, 2);
}

TEST_F(ChangeGroupsTest, OneNotificationPerRestrictionAndBatch) {
  context->openChangeGroup();
  context->delayedPerformWithMomentRestrictionBlock(1, [] {});
  context->delayedPerformWithMomentRestrictionBlock(1, [] {});
  context->didAddDelayedActionWithRestriction(1);
  EXPECT_EQ(events, (Events{"open", "needs:1"}));
  context->performPendingActionsAtMoment(HBPerformMomentIntermediate);
  context->delayedPerformWithMomentRestrictionBlock(1, [] {});
  EXPECT_EQ(events, (Events{"open", "needs:1", "needs:1"}));
  context->closeChangeGroup();
}

// Restrictions outside 0..31 would shift past the 32-bit mask; they share bit 31, and since no
// moment clears it, only the first of them opens a group and posts.
TEST_F(ChangeGroupsTest, RestrictionsOutsideTheMaskWidthShareTheLastBit) {
  struct Row {
    const char* name;
    int32_t restriction;
    uint32_t bit;
  };
  const Row rows[] = {
      {"four", 4, 1u << 4},
      {"thirtyOne", 31, 1u << 31},
      {"thirtyTwo", 32, 1u << 31},
      {"large", 1000, 1u << 31},
      {"negative", -1, 1u << 31},
      {"minimum", INT32_MIN, 1u << 31},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBManagedObjectContext> fresh = HBManagedObjectContext::alloc()->init();
    bool ran = false;
    fresh->delayedPerformWithMomentRestrictionBlock(row.restriction, [&] { ran = true; });
    EXPECT_EQ(fresh->needsPerformPendingActionsNotificationsMask(), row.bit);
    EXPECT_TRUE(fresh->isInChangeGroup());
    fresh->performPendingActionsAtMoment(HBPerformMomentIntermediate);
    EXPECT_FALSE(ran);  // only moment 0 runs them
    fresh->closeImplicitChangeGroup();
    EXPECT_TRUE(ran);
    EXPECT_EQ(fresh->needsPerformPendingActionsNotificationsMask(), row.bit);
    fresh->dispose();
  }
  // Two different out-of-range restrictions: one notification, as they share the bit.
  context->openChangeGroup();
  context->delayedPerformWithMomentRestrictionBlock(40, [] {});
  context->delayedPerformWithMomentRestrictionBlock(-7, [] {});
  EXPECT_EQ(events, (Events{"open", "needs:40"}));
  context->closeChangeGroup();
}

TEST_F(ChangeGroupsTest, CloseWithoutOpenGroupRunsTheRootSteps) {
  context->closeChangeGroup();
  EXPECT_EQ(context->changeGroupingLevel(), 0u);
  EXPECT_EQ(events, (Events{"close"}));
}

TEST_F(ChangeGroupsTest, FirstNameOfARootGroupWinsAndGoesWithTheGroup) {
  context->registerChangeGroupName(u"dragBar.%@.%@"_qs);
  context->registerChangeGroupName(u"other"_qs);
  EXPECT_EQ(context->changeGroupName(), u"dragBar.%@.%@"_qs);
  const Ref<NSDate> timestamp = context->changeGroupTimestamp();
  EXPECT_TRUE(timestamp);
  EXPECT_EQ(context->changeGroupTimestamp(), timestamp);
  nextTurn();
  EXPECT_TRUE(context->changeGroupName().isNull());
  EXPECT_FALSE(context->hasChangeGroupTimestamp());
}

TEST_F(ChangeGroupsTest, DemotedGroupClosesOnTheTrigger) {
  context->openChangeGroup();
  context->demoteChangeGroupToImplicit();
  EXPECT_FALSE(context->isInExplictChangeGroup());
  nextTurn();
  EXPECT_EQ(events, (Events{"open", "close"}));
}

TEST_F(ChangeGroupsTest, RootUndoGroupsOpenAndCloseRootChangeGroups) {
  const Ref<NSUndoManager> undo = context->undoManager();
  ASSERT_TRUE(undo);
  EXPECT_TRUE(context->areCyclesSyncedWithUndoGroups());
  undo->beginUndoGrouping();
  EXPECT_TRUE(context->isInExplictChangeGroup());
  undo->endUndoGrouping();
  EXPECT_FALSE(context->isInChangeGroup());
  EXPECT_EQ(events, (Events{"open", "close"}));

  context->setAreCyclesSyncedWithUndoGroups(false);
  undo->beginUndoGrouping();
  EXPECT_FALSE(context->isInChangeGroup());
  undo->endUndoGrouping();
}

TEST_F(ChangeGroupsTest, DisposedContextIgnoresItsTrigger) {
  bool ran = false;
  context->delayedPerformWithMomentRestrictionBlock(0, [&] { ran = true; });
  context->dispose();
  int turns = 0;
  NSNotificationCenter::defaultCenter();  // nothing else to wait for: give the queue two turns
  HB::Testing::runMainLoopUntil([&] { return ++turns > 2; });
  EXPECT_FALSE(ran);
}

// Bar has the subentities Milestone and Summary; Resource is unrelated.
objectgraph::ModelBuilder& describeKeyModel(objectgraph::ModelBuilder& b) {
  b.entity(u"Bar"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.entity(u"Milestone"_qs).parent(u"Bar"_qs);
  b.entity(u"Summary"_qs).parent(u"Bar"_qs);
  b.entity(u"Resource"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  return b;
}

TEST(ChangeGroupKeyTest, ObjectsShareTheirMostSpecificCommonEntity) {
  HBManagedObjectTesting::Stack& shared = HBManagedObjectTesting::sharedStack<describeKeyModel>();
  const HBManagedObjectTesting::StackView stack{shared, shared.newContext()};
  const Id milestone = stack.insert<NSManagedObject>(u"Milestone"_qs);
  const Id milestone2 = stack.insert<NSManagedObject>(u"Milestone"_qs);
  const Id summary = stack.insert<NSManagedObject>(u"Summary"_qs);
  const Id bar = stack.insert<NSManagedObject>(u"Bar"_qs);
  const Id resource = stack.insert<NSManagedObject>(u"Resource"_qs);
  struct Row {
    const char* name;
    std::vector<Id> objects;
    QString expected;
  };
  const std::vector<Row> rows = {
      {"one object: its entity", {milestone}, u"Milestone"_qs},
      {"same entity", {milestone, milestone2}, u"Milestone"_qs},
      {"siblings: their super-entity", {milestone, summary}, u"Bar"_qs},
      {"an object and its super-entity's", {bar, summary, milestone}, u"Bar"_qs},
      {"unrelated entities", {milestone, resource}, u"<multiple entities>"_qs},
      {"unrelated after a common one", {milestone, summary, resource}, u"<multiple entities>"_qs},
      {"no objects", {}, QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString key = stack.context->entityNameForChangeGroupKeyForObjects(Id(NSArray::arrayWithVector(row.objects)));
    EXPECT_EQ(key, row.expected);
    EXPECT_EQ(key.isNull(), row.expected.isNull());
  }
  EXPECT_EQ(stack.context->entityNameForChangeGroupKeyForObject(summary), u"Summary"_qs);

  const Id milestoneEntity = Id(stack.entity(u"Milestone"_qs));
  const Id barEntity = Id(stack.entity(u"Bar"_qs));
  EXPECT_EQ(stack.context->commonAncestorOfEntityNameProviderAndEntityNameProvider(milestoneEntity, barEntity).get(),
            barEntity.get());
  EXPECT_EQ(stack.context->commonAncestorOfEntityNameProviderAndEntityNameProvider(barEntity, milestoneEntity).get(),
            barEntity.get());
  EXPECT_FALSE(stack.context->commonAncestorOfEntityNameProviderAndEntityNameProvider(nullptr, barEntity));
  EXPECT_FALSE(stack.context->commonAncestorOfEntityNameProviderAndEntityNameProvider(barEntity, nullptr));
  stack.context->dispose();
}

}  // namespace
