// The road of one change: setters on a managed object outside any change group open one
// implicit root group, derived properties are flushed (at once or delayed), observers are told
// once, with settled values, when the group closes on the next turn of the main queue.
#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBManagedObjectProperties.h"
#include "HBFoundation/CoreData/HBManagedObjectPropertyObserver.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// What happened, in order, across the object, its observers and the context.
QStringList* gLog = nullptr;
void logEvent(const QString& event) {
  if (gLog) gLog->append(event);
}

// A bar: persistent start and length; derived end = start + length (flushed at once) and
// half = floor((start + length) / 2) (delayed flushing). Both read the persistent attributes.
// It keeps last values, so its persistent attributes count for them.
class RoadBar : public HBManagedObject {
  HB_OBJECT(RoadBar, HBManagedObject)
public:
  HB_PERSISTENT_PROPERTY(double, "start", start, Start)
  HB_PERSISTENT_PROPERTY(double, "length", length, Length)
  HB_DERIVED_PROPERTY(Id, "end", end)
  HB_DERIVED_PROPERTY(Id, "half", half)
  bool isKeepingLastValues() override { return true; }
  Id calculateDerivedEnd() {
    const double value = start() + length();
    logEvent(QStringLiteral("calculate end %1").arg(value));
    return NSNumber::numberWithDouble(value);
  }
  Id calculateDerivedHalf() {
    const double value = std::floor((start() + length()) / 2);
    logEvent(QStringLiteral("calculate half %1").arg(value));
    return NSNumber::numberWithDouble(value);
  }

protected:
  RoadBar() = default;
};

// A plain key-value observer: logs each notification with the value it reads then.
class RoadRecorder : public NSObject {
  HB_OBJECT(RoadRecorder, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                   const Ref<NSDictionary>& change, void*) override {
    const bool prior = NS::isEqual(change->objectForKey(NSKeyValueChangeNotificationIsPriorKey.string()), NSNumber::yes());
    const QString read = NS::description(object->valueForKey(keyPath));
    readValues.append(read);
    logEvent(QStringLiteral("%1 %2 %3").arg(prior ? u"will"_qs : u"did"_qs, keyPath, read));
  }
  QStringList readValues;

protected:
  RoadRecorder() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(RoadBar, HBManagedObject) {
  HB_METHOD(b, "calculateDerivedEnd", RoadBar, calculateDerivedEnd);
  HB_METHOD(b, "calculateDerivedHalf", RoadBar, calculateDerivedHalf);
  HB_MARKER(b, "halfUsesDelayedFlushing");
  b.property("end", &RoadBar::end);
  b.property("half", &RoadBar::half);
}

HB_IMPLEMENT_CLASS(RoadRecorder, NSObject) {}

namespace {

objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"RoadBar"_qs).className(u"RoadBar"_qs);
  b.attribute(u"start"_qs, NSDoubleAttributeType);
  b.attribute(u"length"_qs, NSDoubleAttributeType);
  return b;
}

QString number(const Id& value) { return NS::description(value); }

class RoadOfOneChangeTest : public ::testing::Test {
protected:
  void SetUp() override {
    gLog = &log;
    context->enableLastValuesRegistration();
    bar = stack.insert<RoadBar>(u"RoadBar"_qs);
    ASSERT_TRUE(bar);
    bar->setStart(1);
    bar->setLength(2);
    // Inserting registered undo, whose root undo group (grouped by event on the main queue)
    // keeps a change group open until the next turn of the main loop.
    context->processPendingChanges();
    ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return !context->isInChangeGroup(); }));

    const Ref<NSNotificationCenter> center = NSNotificationCenter::defaultCenter();
    notificationObservers.push_back(center->addObserverForNameObjectUsingBlock(
        HBManagedObjectContextDidOpenRootChangeGroupNotification, Id(context),
        [](Ref<NSNotification>) { logEvent(u"did open"_qs); }));
    notificationObservers.push_back(center->addObserverForNameObjectUsingBlock(
        HBManagedObjectContextDidCloseRootChangeGroupNotification, Id(context),
        [](Ref<NSNotification>) { logEvent(u"did close"_qs); }));

    // The observer kept by its owner reads both derived values.
    propertyObserver = HBManagedObjectPropertyObserver::observerWithManagedObjectContext(context);
    propertyObserver->startObservingWithUpdateBlock([this](uint64_t state) {
      const QString end = number(bar->end());
      const QString half = number(bar->half());
      observerReads.append(end);
      logEvent(QStringLiteral("observer %1 end %2 half %3").arg(state).arg(end, half));
    });
    recorder = RoadRecorder::alloc();
    bar->addObserverForKeyPathOptionsContext(recorder.get(), u"end"_qs, NSKeyValueObservingOptionPrior, nullptr);
    probe = RoadRecorder::alloc();
    bar->addObserverForKeyPathOptionsContext(probe.get(), u"start"_qs, NSKeyValueObservingOptionPrior, nullptr);
    log.clear();
    observerReads.clear();
  }

  void TearDown() override {
    if (bar) {
      bar->removeObserverForKeyPath(recorder.get(), u"end"_qs);
      bar->removeObserverForKeyPath(probe.get(), u"start"_qs);
    }
    if (propertyObserver) propertyObserver->dispose();
    for (const Id& observer : notificationObservers) NSNotificationCenter::defaultCenter()->removeObserver(observer);
    context->dispose();
    gLog = nullptr;
  }

  HBManagedObjectTesting::Stack& shared = HBManagedObjectTesting::sharedStack<describeModel>();
  HBManagedObjectTesting::StackView stack{shared, shared.newContext()};
  Ref<HBManagedObjectContext> context = stack.context;
  Ref<RoadBar> bar;
  Ref<HBManagedObjectPropertyObserver> propertyObserver;
  Ref<RoadRecorder> recorder;  // of the derived end
  Ref<RoadRecorder> probe;     // of the persistent start: shows the setter's own notifications
  std::vector<Id> notificationObservers;
  QStringList log;
  QStringList observerReads;
};

TEST_F(RoadOfOneChangeTest, ChangesOfOneTurnSettleOnceWhenTheImplicitGroupCloses) {
  ASSERT_FALSE(context->isInChangeGroup());
  int delayedAtClosed = 0;

  // The first change starts a cycle of last values, which opens the implicit root group before
  // the will-change notification; end is flushed at once, half waits.
  bar->setStart(2);
  EXPECT_TRUE(context->isInChangeGroup());
  EXPECT_FALSE(context->isInExplictChangeGroup());
  EXPECT_EQ(context->changeGroupingLevel(), 1u);
  EXPECT_NE(context->needsPerformPendingActionsNotificationsMask() & 2u, 0u);  // a moment-1 batch waits
  EXPECT_FALSE(bar->isDerivedValueForKeyCalculated(u"end"_qs));
  EXPECT_EQ(log, (QStringList{u"did open"_qs, u"will start 1"_qs, u"did start 2"_qs}));
  context->delayedPerformWithMomentRestrictionBlock(HBPerformMomentRootGroupClosed, [&] {
    ++delayedAtClosed;
    logEvent(u"moment 3"_qs);
  });

  // Two more changes in the same turn land in the same group.
  bar->setLength(3);
  bar->setStart(5);
  EXPECT_EQ(context->changeGroupingLevel(), 1u);
  EXPECT_EQ(log.count(u"did open"_qs), 1);
  EXPECT_TRUE(observerReads.isEmpty());
  EXPECT_TRUE(recorder->readValues.isEmpty());
  EXPECT_FALSE(log.filter(u"calculate"_qs).size());  // nothing recalculated before the moment

  // The next turn of the main queue closes the implicit group.
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return !context->isInChangeGroup(); }));
  EXPECT_EQ(delayedAtClosed, 1);
  const QStringList expectedTail = {
      u"did close"_qs,
      u"moment 3"_qs,
  };
  ASSERT_GE(log.size(), 2);
  EXPECT_EQ(log.mid(log.size() - 2), expectedTail) << log.join(u" | "_qs).toStdString();

  const qsizetype close = log.indexOf(u"did close"_qs);
  // Delayed flushing recalculated half once, inside the closing moments.
  EXPECT_EQ(log.count(u"calculate half 4"_qs), 1) << log.join(u" | "_qs).toStdString();
  EXPECT_LT(log.indexOf(u"calculate half 4"_qs), close);
  // One batched notification of end: the value from before the first change, then the settled one.
  EXPECT_EQ(log.filter(u" end "_qs).filter(QRegularExpression(u"^(will|did) "_qs)),
            (QStringList{u"will end 3"_qs, u"did end 8"_qs}))
      << log.join(u" | "_qs).toStdString();
  // The observer kept by its owner ran once after the change, before the close, with settled values.
  EXPECT_EQ(log.filter(u"observer "_qs), (QStringList{u"observer 1 end 8 half 4"_qs}))
      << log.join(u" | "_qs).toStdString();
  EXPECT_LT(log.indexOf(u"observer 1 end 8 half 4"_qs), close);

  // No observer saw an intermediate value (4 after the first change, 5 after the second).
  for (const QString& read : recorder->readValues + observerReads) {
    SCOPED_TRACE(read.toStdString());
    EXPECT_TRUE(read == u"3"_qs || read == u"8"_qs);
  }
  EXPECT_EQ(log.count(u"did open"_qs), 1);
  EXPECT_EQ(log.count(u"did close"_qs), 1);
  // The cycle's last values stay readable after the close: the values before the first change.
  EXPECT_TRUE(NS::isEqual(bar->lastValueForKey(u"start"_qs), NSNumber::numberWithDouble(1)));
  EXPECT_TRUE(NS::isEqual(bar->lastValueForKey(u"length"_qs), NSNumber::numberWithDouble(2)));
}

}  // namespace
