// HBManagedObjectContext(Observers): observer accesses and their steps, suspension, the observer
// dependencies (at once and at a moment) and the sweeps over registered objects.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBDelayedObserverDependency.h"
#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBObserverDependency.h"
#include "HBFoundation/CoreData/HBPropertyCalculationStep.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/Foundation/NSError.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

// Counts the calls of its two observer methods, one without and one with the dependency.
class CtxTestObserver : public NSObject {
  HB_OBJECT(CtxTestObserver, NSObject)
public:
  void changed() { ++calls; }
  void changedWithDependency(const Id& dependency) {
    ++calls;
    lastDependency = dependency;
  }
  int calls = 0;
  Id lastDependency;

protected:
  CtxTestObserver() = default;
};

HB_IMPLEMENT_CLASS(CtxTestObserver, NSObject) {
  HB_METHOD(b, "changed", CtxTestObserver, changed);
  HB_METHOD(b, "changedWithDependency:", CtxTestObserver, changedWithDependency);
}

// A managed object whose dependency sets the test fills directly.
class CtxTestObservedObject : public HBManagedObject {
  HB_OBJECT(CtxTestObservedObject, HBManagedObject)
protected:
  CtxTestObservedObject() = default;
};

HB_IMPLEMENT_CLASS(CtxTestObservedObject, HBManagedObject) {}

namespace {

class ObserversTest : public ::testing::Test {
protected:
  void SetUp() override {
    context = HBManagedObjectContext::alloc()->init();
    observer = CtxTestObserver::alloc();
  }
  void TearDown() override { context->dispose(); }

  Ref<HBManagedObjectContext> context;
  Ref<CtxTestObserver> observer;
};

TEST_F(ObserversTest, AccessMakesTheDependencyOnceAndNestedAccessesShareOneStep) {
  Ref<HBDynamicDependency> outerCache, innerCache;
  HBPropertyCalculationStep* outerStep = nullptr;
  context->withObserverSelectorCachePerformAccess(Id(observer), HB_SEL("changed"), &outerCache, [&] {
    outerStep = context->currentCalculationStep();
    ASSERT_TRUE(outerStep);
    EXPECT_EQ(outerStep->owner, nullptr);
    context->withObserverSelectorCachePerformAccess(Id(observer), HB_SEL("changed"), &innerCache, [&] {
      EXPECT_EQ(context->currentCalculationStep(), outerStep);
      EXPECT_EQ(outerStep->dependencyStack.size(), 2u);
      std::vector<HBDynamicDependency*> seen;
      context->enumerateCurrentlyPerformingObserverCachesUsingBlock([&](HBDynamicDependency* d) { seen.push_back(d); });
      EXPECT_EQ(seen, (std::vector<HBDynamicDependency*>{outerCache.get(), innerCache.get()}));
    });
    EXPECT_EQ(outerStep->dependencyStack.size(), 1u);
  });
  EXPECT_EQ(context->currentCalculationStep(), nullptr);
  ASSERT_TRUE(outerCache);
  EXPECT_TRUE(outerCache->isObserverDependency());
  const Ref<HBDynamicDependency> made = outerCache;
  context->withObserverSelectorCachePerformAccess(Id(observer), HB_SEL("changed"), &outerCache, [] {});
  EXPECT_EQ(outerCache, made);  // reused
}

TEST_F(ObserversTest, AccessInsideADerivedCalculationGetsItsOwnStep) {
  const Ref<HBDynamicDependency> derived = HBDynamicDependency::alloc();
  HBDerivedPropertyInstance instance;
  {
    HBPropertyCalculationStep derivedStep(&instance, derived.get(), context.get());
    Ref<HBDynamicDependency> cache;
    context->withObserverSelectorCachePerformAccess(Id(observer), HB_SEL("changed"), &cache, [&] {
      EXPECT_NE(context->currentCalculationStep(), &derivedStep);
      EXPECT_EQ(context->currentCalculationStep()->previousStep, &derivedStep);
    });
    EXPECT_EQ(context->currentCalculationStep(), &derivedStep);
    // A derived calculation has no observer caches to enumerate.
    int seen = 0;
    context->enumerateCurrentlyPerformingObserverCachesUsingBlock([&](HBDynamicDependency*) { ++seen; });
    EXPECT_EQ(seen, 0);
  }
  EXPECT_EQ(context->currentCalculationStep(), nullptr);
}

TEST_F(ObserversTest, SuspensionAndPreparerRegistrationNestAndRestore) {
  context->suspendPropertyAccessRegistration();  // no step: nothing
  Ref<HBDynamicDependency> cache;
  context->withObserverSelectorCachePerformAccess(Id(observer), HB_SEL("changed"), &cache, [&] {
    HBPropertyCalculationStep* step = context->currentCalculationStep();
    EXPECT_EQ(step->accessRegistrationSuspensionCount, 0u);
    context->performWithoutPropertyAccessRegistration([&] {
      EXPECT_EQ(step->accessRegistrationSuspensionCount, 1u);
      context->performWithoutPropertyAccessRegistration([&] { EXPECT_EQ(step->accessRegistrationSuspensionCount, 2u); });
    });
    EXPECT_EQ(step->accessRegistrationSuspensionCount, 0u);
    context->performWithAccessPreparerRegistration([&] {
      EXPECT_TRUE(step->accessPreparerRegistration);
      context->performWithAccessPreparerRegistration([&] { EXPECT_TRUE(step->accessPreparerRegistration); });
      EXPECT_TRUE(step->accessPreparerRegistration);
    });
    EXPECT_FALSE(step->accessPreparerRegistration);
  });
}

TEST_F(ObserversTest, ObserverDependencyCallsWithOrWithoutItselfAndDiesWithTheObserver) {
  const Ref<HBObserverDependency> plain =
      HBObserverDependency::alloc()->initWithObserverSelector(Id(observer), HB_SEL("changed"));
  const Ref<HBObserverDependency> withArgument =
      HBObserverDependency::alloc()->initWithObserverSelector(Id(observer), HB_SEL("changedWithDependency:"));
  plain->fire();
  withArgument->fire();
  EXPECT_EQ(observer->calls, 2);
  EXPECT_EQ(observer->lastDependency.get(), withArgument.get());
  EXPECT_FALSE(plain->isDead());
  observer->lastDependency = nullptr;
  observer = nullptr;
  EXPECT_TRUE(plain->isDead());
  plain->fire();  // nothing to call

  const Ref<CtxTestObserver> other = CtxTestObserver::alloc();
  const Ref<HBObserverDependency> disposed =
      HBObserverDependency::alloc()->initWithObserverSelector(Id(other), HB_SEL("changed"));
  disposed->dispose();
  EXPECT_TRUE(disposed->isDead());
  disposed->fire();
  EXPECT_EQ(other->calls, 0);
}

TEST_F(ObserversTest, DelayedDependencyFiredThreeTimesCallsOnceAtItsMoment) {
  Ref<HBDynamicDependency> cache;
  context->withObserverSelectorMomentRestrictionCachePerformAccess(Id(observer), HB_SEL("changed"),
                                                                   HBPerformMomentRootGroupClosing, &cache, [] {});
  const Ref<HBDelayedObserverDependency> delayed = cache.as<HBDelayedObserverDependency>();
  ASSERT_TRUE(delayed);
  EXPECT_EQ(delayed->managedObjectContext(), context);
  context->openChangeGroup();
  delayed->fire();
  delayed->fire();
  delayed->fire();
  EXPECT_TRUE(delayed->isPending());
  context->performPendingActionsAtMoment(HBPerformMomentIntermediate);
  EXPECT_EQ(observer->calls, 0);  // restriction 0 waits for the root group's close
  context->closeChangeGroup();
  EXPECT_EQ(observer->calls, 1);
  EXPECT_FALSE(delayed->isPending());
}

TEST_F(ObserversTest, DelayedCallFindsTheContextDisposing) {
  const Ref<HBDelayedObserverDependency> delayed =
      HBDelayedObserverDependency::alloc()->initWithObserverSelectorManagedObjectContextMomentRestriction(
          Id(observer), HB_SEL("changed"), context.get(), HBPerformMomentIntermediate);
  context->openChangeGroup();
  delayed->fire();
  context->dispose();
  context->closeChangeGroup();
  EXPECT_EQ(observer->calls, 0);
}

// A context with registered managed objects whose dependency sets hold live and dead observers.
class ObserverSweepsTest : public ObserversTest {
protected:
  void SetUp() override {
    ObserversTest::SetUp();
    objectgraph::ModelBuilder b;
    b.entity(u"Observed"_qs).className(u"CtxTestObservedObject"_qs).attribute(u"name"_qs, NSStringAttributeType);
    model = HBManagedObjectTesting::builtModel(b);
    ASSERT_TRUE(model);
    coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    context->setPersistentStoreCoordinator(coordinator);
    object = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Observed"_qs, context)
                 .as<CtxTestObservedObject>();
    ASSERT_TRUE(object);
    object->dynamicDependencies().resize(2);
    // Processing registers undo, whose group (by event) holds a change group open until the
    // next turn of the main queue.
    context->processPendingChanges();
    ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return !context->isInChangeGroup(); }));
  }

  Ref<HBObserverDependency> dependencyOf(const Ref<CtxTestObserver>& target) {
    return HBObserverDependency::alloc()->initWithObserverSelector(Id(target), HB_SEL("changed"));
  }

  Ref<NSManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<CtxTestObservedObject> object;
};

TEST_F(ObserverSweepsTest, DisposeDeadObserversKeepsTheLiveOnes) {
  Ref<CtxTestObserver> doomed = CtxTestObserver::alloc();
  const Ref<HBObserverDependency> live = dependencyOf(observer);
  for (int i = 0; i < 8; ++i) object->dynamicDependencies()[0].insert(dependencyOf(doomed).get());
  object->dynamicDependencies()[0].insert(live.get());
  object->dynamicDependencies()[1].insert(dependencyOf(doomed).get());
  doomed = nullptr;
  context->disposeDeadObservers();
  EXPECT_EQ(object->dynamicDependencies()[0].size(), 1u);
  EXPECT_TRUE(object->dynamicDependencies()[0].contains(live.get()));
  EXPECT_FALSE(object->dynamicDependencies()[0].hasOverflow());
  EXPECT_TRUE(object->dynamicDependencies()[1].empty());
}

TEST_F(ObserverSweepsTest, RequestedSweepRunsOnceWhenTheRootGroupCloses) {
  Ref<CtxTestObserver> doomed = CtxTestObserver::alloc();
  object->dynamicDependencies()[0].insert(dependencyOf(doomed).get());
  doomed = nullptr;
  context->openChangeGroup();
  context->requestDisposeDeadObservers();
  context->requestDisposeDeadObservers();
  EXPECT_EQ(object->dynamicDependencies()[0].size(), 1u);
  context->performPendingActionsAtMoment(HBPerformMomentIntermediate);
  EXPECT_EQ(object->dynamicDependencies()[0].size(), 1u);
  context->closeChangeGroup();
  EXPECT_TRUE(object->dynamicDependencies()[0].empty());
}

TEST_F(ObserverSweepsTest, FireAllObserversFiresAndEmptiesEverySet) {
  object->dynamicDependencies()[0].insert(dependencyOf(observer).get());
  object->dynamicDependencies()[1].insert(dependencyOf(observer).get());
  context->fireAllObservers();
  EXPECT_EQ(observer->calls, 2);
  EXPECT_TRUE(object->dynamicDependencies()[0].empty());
  EXPECT_TRUE(object->dynamicDependencies()[1].empty());
  context->fireAllObservers();
  EXPECT_EQ(observer->calls, 2);
}

}  // namespace
