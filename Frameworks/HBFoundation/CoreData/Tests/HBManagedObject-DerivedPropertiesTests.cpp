// HBManagedObject(DerivedProperties): calculation on access, flushing by what was read, delayed
// flushing with access preparers, setting directly and the observation of derived values.
#include "HBFoundation/CoreData/Tests/DerivedPropertiesFixture.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDependency.h"
#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"
#include "HBFoundation/CoreData/HBPropertyCalculationStep.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBReentrantCalculationValueMarker.h"
#include "HBFoundation/ValueTypes/HBUncalculatedValueMarker.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace DerivedTesting {
namespace {

// Records the will/did notifications it gets, with the value the observed object answered then.
class ChangeRecorder : public NSObject {
  HB_OBJECT(ChangeRecorder, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id& object,
                                                   const Ref<NSDictionary>& change, void*) override {
    const bool prior = NS::isEqual(change->objectForKey(NSKeyValueChangeNotificationIsPriorKey.string()), NSNumber::yes());
    const Ref<NSManagedObject> observed = object.as<NSManagedObject>();
    events.append(QStringLiteral("%1 %2 %3").arg(prior ? u"will"_qs : u"did"_qs, keyPath,
                                                 NS::description(observed->valueForKey(keyPath))));
  }
  QStringList events;

protected:
  ChangeRecorder() = default;
};

// Hears notifications without reading anything, so it never fires a fault itself.
class SilentObserver : public NSObject {
  HB_OBJECT(SilentObserver, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString&, const Id&, const Ref<NSDictionary>&, void*) override {}

protected:
  SilentObserver() = default;
};

// Reaches the object's no-fault flag, as the removal of an observer sets it.
struct NoFaultFlag : DerivedActivity {
  static constexpr auto flag = &NoFaultFlag::_forceNoFaultForRemoveObserver;
};

}  // namespace
}  // namespace DerivedTesting

HB_IMPLEMENT_CLASS_NAMED(DerivedTesting::ChangeRecorder, NSObject, "DerivedTestingChangeRecorder") {}
HB_IMPLEMENT_CLASS_NAMED(DerivedTesting::SilentObserver, NSObject, "DerivedTestingSilentObserver") {}

namespace DerivedTesting {
namespace {

TEST_F(DerivedPropertiesTest, ReadTwiceCalculatesOnceAndAChangeOfWhatWasReadFlushes) {
  const Ref<DerivedActivity> activity = insertActivity(3);
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 6);
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 6);
  EXPECT_EQ(activity->calculations[u"doubled"_qs], 1);
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));

  activity->setDuration(5);
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));
  EXPECT_EQ(activity->flushNotifications, 1);
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 10);
  EXPECT_EQ(activity->calculations[u"doubled"_qs], 2);
}

TEST_F(DerivedPropertiesTest, AChangeOfSomethingNotReadFlushesNothing) {
  const Ref<DerivedActivity> activity = insertActivity(3);
  readNumber(activity, u"doubled"_qs);
  activity->setValueForKey(u"renamed"_qs, u"title"_qs);
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));
}

TEST_F(DerivedPropertiesTest, FlushCascadesAtOnceButRecalculatesOnlyWhenRead) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  EXPECT_EQ(readNumber(activity, u"quadrupled"_qs), 4);
  activity->setDuration(2);
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"quadrupled"_qs));
  EXPECT_EQ(activity->calculations[u"doubled"_qs], 1);  // nobody read it again yet
  EXPECT_EQ(readNumber(activity, u"quadrupled"_qs), 8);
  EXPECT_EQ(activity->calculations[u"doubled"_qs], 2);
  EXPECT_EQ(activity->calculations[u"quadrupled"_qs], 2);
}

TEST_F(DerivedPropertiesTest, ReadingAPropertyInsideItsOwnCalculationAnswersTheReentrantMarker) {
  const Ref<DerivedActivity> activity = insertActivity();
  read(activity, u"selfish"_qs);
  EXPECT_EQ(activity->seenBySelfish.get(), static_cast<NSObject*>(HBReentrantCalculationValueMarker::classObject()));
}

TEST_F(DerivedPropertiesTest, UncalculatedMarkerLeavesThePropertyNotValid) {
  const Ref<DerivedActivity> activity = insertActivity();
  EXPECT_FALSE(read(activity, u"pending"_qs));
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"pending"_qs));
  activity->ready = true;
  EXPECT_TRUE(NS::isEqual(read(activity, u"pending"_qs), Id(u"ready"_qs)));
  EXPECT_EQ(activity->calculations[u"pending"_qs], 2);
}

TEST_F(DerivedPropertiesTest, ACalculationThatThrowsEndsItsStepAndCanRunAgain) {
  const Ref<DerivedActivity> activity = insertActivity();
  activity->ready = true;
  activity->peerValue = Id(u"throw"_qs);
  EXPECT_ANY_THROW(read(activity, u"peer"_qs));
  EXPECT_EQ(context->currentCalculationStep(), nullptr);
  activity->peerValue = nullptr;
  EXPECT_NO_THROW(read(activity, u"peer"_qs));
  EXPECT_EQ(activity->calculations[u"peer"_qs], 2);
}

TEST_F(DerivedPropertiesTest, ObjectsWithoutContextAnswerNil) {
  const Ref<DerivedActivity> activity = insertActivity(2);
  context->deleteObject(activity);
  activity->clearPManagedObjectContext();
  EXPECT_FALSE(activity->calculateValueForDerivedProperty(derived(u"doubled"_qs)));
  EXPECT_FALSE(activity->valueForDerivedProperty(derived(u"doubled"_qs)));
}

// With delayed flushing a flush waits for the recalculation, which flushes the dependents only
// when the value changed.
TEST_F(DerivedPropertiesTest, DelayedFlushingKeepsDependentsWhenTheRecalculatedValueIsEqual) {
  const Ref<DerivedActivity> activity = insertActivity(1.2);
  EXPECT_EQ(readNumber(activity, u"viaSettled"_qs), 101);
  activity->setDuration(1.7);  // settled stays 1
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"settled"_qs));
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"viaSettled"_qs));
  activity->updateAndFlushIfChangedDerivedProperty(derived(u"settled"_qs));
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"settled"_qs));
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"viaSettled"_qs));

  activity->setDuration(2.5);  // settled becomes 2
  activity->updateAndFlushIfChangedDerivedProperty(derived(u"settled"_qs));
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"viaSettled"_qs));
  EXPECT_EQ(readNumber(activity, u"viaSettled"_qs), 102);
}

// top reads viaSettled (no delayed flushing) which reads settled (delayed): settled is top's
// access preparer, so reading top brings settled up to date first.
TEST_F(DerivedPropertiesTest, AccessPreparersRecalculateDelayedValuesBeforeTheirDependents) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  EXPECT_EQ(readNumber(activity, u"top"_qs), 1101);
  HBDerivedPropertyDependency* topDependency =
      Ref<HBDerivedPropertyDependency>(activity->currentDerivedPropertInstance()).get();
  EXPECT_EQ(topDependency, nullptr);  // nothing is being calculated now

  activity->setDuration(3);
  // Nothing but settled was flushed; top still holds its old value.
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"top"_qs));
  EXPECT_EQ(readNumber(activity, u"top"_qs), 1103);
  EXPECT_EQ(activity->calculations[u"settled"_qs], 2);
  EXPECT_EQ(activity->calculations[u"top"_qs], 2);

  // An unchanged recalculation of settled leaves top alone.
  activity->setDuration(3.4);
  EXPECT_EQ(readNumber(activity, u"top"_qs), 1103);
  EXPECT_EQ(activity->calculations[u"settled"_qs], 3);
  EXPECT_EQ(activity->calculations[u"top"_qs], 2);
}

TEST_F(DerivedPropertiesTest, SettingDirectlyFiresDependentsOnlyForADifferentValue) {
  const Ref<DerivedActivity> activity = insertActivity();
  activity->setValueForKey(u"first"_qs, u"kept"_qs);
  EXPECT_TRUE(NS::isEqual(read(activity, u"kept"_qs), Id(u"first"_qs)));
  EXPECT_TRUE(NS::isEqual(read(activity, u"peer"_qs), Id(u"first"_qs)));  // peer reads kept
  activity->setValueForKey(u"first"_qs, u"kept"_qs);
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"peer"_qs));
  activity->setValueForKey(u"second"_qs, u"kept"_qs);
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"peer"_qs));
  // The calculation answers the directly-set marker, so the set value survives it.
  activity->flushDerivedProperty(derived(u"kept"_qs));
  EXPECT_TRUE(NS::isEqual(read(activity, u"kept"_qs), Id(u"second"_qs)));
}

TEST_F(DerivedPropertiesTest, CalculatorServingSeveralObjectsIsFlushedOnAll) {
  const Ref<DerivedActivity> first = insertActivity(1);
  const Ref<DerivedActivity> second = insertActivity(2);
  first->peerValue = second;  // peer's calculation serves both
  first->ready = true;
  read(first, u"peer"_qs);
  const HBDerivedPropertyDependency* dependency = nullptr;
  (void)dependency;
  second->setDuration(7);  // read by first's calculation of peer
  EXPECT_FALSE(first->isDerivedValueForKeyCalculated(u"peer"_qs));
}

TEST_F(DerivedPropertiesTest, ObservedPropertyCountsObserversByFirstKeyPathSegment) {
  const Ref<DerivedActivity> activity = insertActivity();
  const Ref<ChangeRecorder> recorder = ChangeRecorder::alloc();
  activity->addObserverForKeyPathOptionsContext(recorder.get(), u"doubled"_qs, NSKeyValueObservingOptionNew, nullptr);
  activity->addObserverForKeyPathOptionsContext(recorder.get(), u"peer.title"_qs, NSKeyValueObservingOptionNew, nullptr);
  activity->addObserverForKeyPathOptionsContext(recorder.get(), u"peer.duration"_qs, NSKeyValueObservingOptionNew, nullptr);
  activity->addObserverForKeyPathOptionsContext(recorder.get(), u"title"_qs, NSKeyValueObservingOptionNew, nullptr);
  EXPECT_EQ(activity->registeredObservationsForDerivedPropertyKey(u"doubled"_qs), 1u);
  EXPECT_EQ(activity->registeredObservationsForDerivedPropertyKey(u"peer"_qs), 2u);
  EXPECT_EQ(activity->registeredObservationsForDerivedPropertyKey(u"title"_qs), 0u);  // not derived
  activity->removeObserverForKeyPath(recorder.get(), u"peer.title"_qs);
  EXPECT_EQ(activity->registeredObservationsForDerivedPropertyKey(u"peer"_qs), 1u);
  activity->removeObserverForKeyPath(recorder.get(), u"peer.duration"_qs);
  activity->removeObserverForKeyPath(recorder.get(), u"doubled"_qs);
  activity->removeObserverForKeyPath(recorder.get(), u"title"_qs);
  EXPECT_EQ(activity->registeredObservationsForDerivedPropertyKey(u"peer"_qs), 0u);
  EXPECT_EQ(activity->registeredObservationsForDerivedPropertyKey(u"doubled"_qs), 0u);
}

TEST_F(DerivedPropertiesTest, RemovingAnObserverFromAFaultLeavesItAFault) {
  const char* keyPaths[] = {"peer.title", "peer.peer.duration", "peer", "doubled", "title"};
  for (const char* keyPath : keyPaths) {
    SCOPED_TRACE(keyPath);
    const QString path = QString::fromUtf8(keyPath);
    const Ref<DerivedActivity> activity = insertActivity(1);
    const Ref<DerivedActivity> other = insertActivity(2);
    activity->peerValue = other;
    Ref<NSError> error;
    ASSERT_TRUE(context->saveError(&error)) << NS::description(error).toStdString();
    const Ref<SilentObserver> observer = SilentObserver::alloc();
    activity->addObserverForKeyPathOptionsContext(observer.get(), path, NSKeyValueObservingOptionNew, nullptr);
    EXPECT_EQ(read(activity, u"peer"_qs).get(), other.get());
    read(activity, u"doubled"_qs);
    context->refreshObjectMergeChanges(activity, false);
    ASSERT_TRUE(activity->isFault());

    activity->removeObserverForKeyPath(observer.get(), path);
    EXPECT_TRUE(activity->isFault());
    EXPECT_EQ(activity->registeredObservationsForDerivedPropertyKey(u"peer"_qs), 0u);
    EXPECT_EQ(activity->registeredObservationsForDerivedPropertyKey(u"doubled"_qs), 0u);
    EXPECT_TRUE(NS::isEqual(activity->valueForKey(u"duration"_qs), NSNumber::numberWithDouble(1)));
    EXPECT_FALSE(activity->isFault());
  }
}

TEST_F(DerivedPropertiesTest, TheNoFaultFlagHoldsForOneQuestion) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  Ref<NSError> error;
  ASSERT_TRUE(context->saveError(&error));
  context->refreshObjectMergeChanges(activity, false);
  activity.get()->*NoFaultFlag::flag = true;
  EXPECT_FALSE(activity->isFault());
  EXPECT_TRUE(activity->isFault());
}

TEST_F(DerivedPropertiesTest, NotifyingAnObservedPropertyShowsOldThenNewAndNothingWhenEqual) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  const Ref<ChangeRecorder> recorder = ChangeRecorder::alloc();
  activity->addObserverForKeyPathOptionsContext(recorder.get(), u"doubled"_qs, NSKeyValueObservingOptionPrior, nullptr);
  const Id previous = read(activity, u"doubled"_qs);
  activity->setDuration(4);
  activity->notifyObservedPropertyPreviousValue(derived(u"doubled"_qs), previous);
  EXPECT_EQ(recorder->events, (QStringList{u"will doubled 2"_qs, u"did doubled 8"_qs}));

  recorder->events.clear();
  activity->setDuration(4.0);
  activity->notifyObservedPropertyPreviousValue(derived(u"doubled"_qs), NSNumber::numberWithDouble(8));
  EXPECT_TRUE(recorder->events.isEmpty());
  activity->removeObserverForKeyPath(recorder.get(), u"doubled"_qs);
}

// Derived values announce their changes themselves, batched at the context's notification
// moment; a setter's own notification scope stays silent for them.
TEST_F(DerivedPropertiesTest, DerivedKeysAreNotNotifiedAutomatically) {
  struct Case {
    NSClass* cls;
    const char* key;
    bool automatic;
  };
  const Case cases[] = {
      {DerivedActivity::classObject(), "doubled", false},
      {DerivedActivity::classObject(), "kept", false},  // derived with a setter of its own
      {DerivedActivity::classObject(), "settled", false},
      {DerivedActivity::classObject(), "duration", true},  // persistent
      {DerivedActivity::classObject(), "canBeInDerivedRelationship", true},  // standard
      {DerivedActivity::classObject(), "noSuchKey", true},
      {HBManagedObject::classObject(), "doubled", true},  // no entity: the inherited answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.cls->classMethods().automaticallyNotifiesObserversForKey(QString::fromUtf8(c.key)), c.automatic);
  }

  const Ref<DerivedActivity> activity = insertActivity(1);
  const Ref<ChangeRecorder> recorder = ChangeRecorder::alloc();
  activity->addObserverForKeyPathOptionsContext(recorder.get(), u"kept"_qs, NSKeyValueObservingOptionPrior, nullptr);
  activity->addObserverForKeyPathOptionsContext(recorder.get(), u"title"_qs, NSKeyValueObservingOptionPrior, nullptr);
  {
    HB::KeyValueScope setterScope(activity.get(), HB_KEY("kept"));
    activity->setKept(Id(u"set"_qs));
  }
  EXPECT_TRUE(recorder->events.isEmpty()) << recorder->events.join(u" | "_qs).toStdString();
  { HB::KeyValueScope setterScope(activity.get(), HB_KEY("title")); }
  EXPECT_EQ(recorder->events, (QStringList{u"will title (null)"_qs, u"did title (null)"_qs}));
  activity->removeObserverForKeyPath(recorder.get(), u"kept"_qs);
  activity->removeObserverForKeyPath(recorder.get(), u"title"_qs);
}

TEST_F(DerivedPropertiesTest, FreeingLetsObserversOfObjectValuesGoAndEmptiesEverything) {
  const Ref<DerivedActivity> activity = insertActivity(1);
  const Ref<DerivedActivity> other = insertActivity(2);
  activity->peerValue = other;
  activity->ready = true;
  const Ref<ChangeRecorder> recorder = ChangeRecorder::alloc();
  activity->addObserverForKeyPathOptionsContext(recorder.get(), u"peer"_qs, NSKeyValueObservingOptionPrior, nullptr);
  activity->addObserverForKeyPathOptionsContext(recorder.get(), u"doubled"_qs, NSKeyValueObservingOptionPrior, nullptr);
  EXPECT_EQ(read(activity, u"peer"_qs).get(), other.get());
  read(activity, u"doubled"_qs);
  activity->peerValue = nullptr;
  activity->freeDerivedPropertyInstances();
  // Only the object value is announced as going; numbers can be copied and keep no one.
  ASSERT_EQ(recorder->events.size(), 2);
  EXPECT_TRUE(recorder->events[0].startsWith(u"will peer "_qs));
  EXPECT_EQ(recorder->events[1], u"did peer (null)"_qs);
  EXPECT_FALSE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));
  EXPECT_TRUE(activity->dynamicDependencies().empty());
  activity->removeObserverForKeyPath(recorder.get(), u"peer"_qs);
  activity->removeObserverForKeyPath(recorder.get(), u"doubled"_qs);
}

}  // namespace
}  // namespace DerivedTesting
