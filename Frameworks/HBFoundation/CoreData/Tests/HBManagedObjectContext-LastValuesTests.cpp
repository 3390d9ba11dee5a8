// HBManagedObjectContext(LastValues): one batched notification per object and property with the
// batch's first previous value, last values per cycle, two generations of deleted objects.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectProperties.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

// Persistent name and size; derived total (size doubled). Records the notifications it is asked
// to send.
class CtxTestNotifiedObject : public HBManagedObject {
  HB_OBJECT(CtxTestNotifiedObject, HBManagedObject)
public:
  HB_PERSISTENT_PROPERTY(int64_t, "size", size, Size)
  HB_DERIVED_PROPERTY(Id, "total", total)
  Id calculateDerivedTotal() { return NS::box(size() * 2); }
  void notifyObservedPropertyPreviousValue(HBPropertyDefinition* property, const Id& previousValue) override {
    notified.emplace_back(property, previousValue);
    if (onNotify) onNotify();
  }
  std::vector<std::pair<HBPropertyDefinition*, Id>> notified;
  std::function<void()> onNotify;

protected:
  CtxTestNotifiedObject() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(CtxTestNotifiedObject, HBManagedObject) {
  HB_METHOD(b, "calculateDerivedTotal", CtxTestNotifiedObject, calculateDerivedTotal);
  b.property("total", &CtxTestNotifiedObject::total);
}

namespace {

using HBManagedObjectTesting::Stack;
using HBManagedObjectTesting::StackView;

objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"Notified"_qs).className(u"CtxTestNotifiedObject"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"size"_qs, NSInteger64AttributeType);
  return b;
}

class LastValuesTest : public ::testing::Test {
protected:
  void SetUp() override {
    first = insert();
    second = insert();
    propertyA = stack.entity(u"Notified"_qs)->propertyForKey(u"name"_qs).get();
    propertyB = stack.entity(u"Notified"_qs)->propertyForKey(u"size"_qs).get();
    derivedTotal = stack.entity(u"Notified"_qs)->propertyForKey(u"total"_qs).as<HBDerivedPropertyDefinition>().get();
    ASSERT_TRUE(propertyA && propertyB && derivedTotal);
    // Processing registers undo, whose group (by event) holds a change group open until the
    // next turn of the main queue.
    context->processPendingChanges();
    ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return !context->isInChangeGroup(); }));
  }
  void TearDown() override { context->dispose(); }

  Ref<CtxTestNotifiedObject> insert() { return stack.insert<CtxTestNotifiedObject>(u"Notified"_qs); }

  Stack& shared = HBManagedObjectTesting::sharedStack<describeModel>();
  StackView stack{shared, shared.newContext()};
  Ref<HBManagedObjectContext> context = stack.context;
  Ref<CtxTestNotifiedObject> first, second;
  // The model's definitions, held by their entity.
  HBPropertyDefinition* propertyA = nullptr;
  HBPropertyDefinition* propertyB = nullptr;
  HBDerivedPropertyDefinition* derivedTotal = nullptr;
};

TEST_F(LastValuesTest, ThreeChangesInOneBatchGiveOneNotification) {
  context->openChangeGroup();
  for (int i = 0; i < 3; ++i) context->registerKVNotificationForObjectProperty(first.get(), propertyA);
  context->registerKVNotificationForObjectProperty(first.get(), propertyB);
  EXPECT_NE(context->needsPerformPendingActionsNotificationsMask() & 2u, 0u);
  EXPECT_TRUE(first->notified.empty());
  context->closeChangeGroup();
  // One each, in the order of the definitions' identities.
  ASSERT_EQ(first->notified.size(), 2u);
  const std::set<HBPropertyDefinition*> notified = {first->notified[0].first, first->notified[1].first};
  EXPECT_EQ(notified, (std::set<HBPropertyDefinition*>{propertyA, propertyB}));
  EXPECT_LT(first->notified[0].first, first->notified[1].first);
  EXPECT_FALSE(context->notifyKVObservedProperties());  // delivered: nothing left
}

TEST_F(LastValuesTest, PreviousValueIsTheDerivedValueCachedBeforeTheChange) {
  first->setSize(3);
  ASSERT_TRUE(NS::isEqual(first->total(), NS::box(int64_t(6))));  // calculated and cached
  first->notified.clear();
  second->notified.clear();
  context->openChangeGroup();
  context->registerKVNotificationForObjectProperty(first.get(), derivedTotal);
  context->registerKVNotificationForObjectProperty(first.get(), propertyB);
  context->registerKVNotificationForObjectProperty(second.get(), derivedTotal);  // never calculated
  context->closeChangeGroup();
  ASSERT_EQ(first->notified.size(), 2u);
  for (const auto& [property, previous] : first->notified) {
    SCOPED_TRACE(property == derivedTotal ? "derived" : "persistent");
    if (property == derivedTotal) {
      EXPECT_TRUE(NS::isEqual(previous, NS::box(int64_t(6))));
    } else {
      EXPECT_EQ(property, propertyB);
      EXPECT_FALSE(previous);  // only derived properties report a previous value
    }
  }
  ASSERT_EQ(second->notified.size(), 1u);
  EXPECT_FALSE(second->notified[0].second);
}

TEST_F(LastValuesTest, ChangeMadeWhileNotifiedIsDeliveredInTheNextRepetition) {
  first->onNotify = [&] {
    first->onNotify = nullptr;
    context->registerKVNotificationForObjectProperty(second.get(), propertyA);
  };
  context->openChangeGroup();
  context->registerKVNotificationForObjectProperty(first.get(), propertyA);
  context->performPendingActionsAtMoment(HBPerformMomentIntermediate);
  EXPECT_EQ(first->notified.size(), 1u);
  EXPECT_EQ(second->notified.size(), 1u);
  context->closeChangeGroup();
}

TEST_F(LastValuesTest, ClearedObjectGetsNoNotification) {
  context->openChangeGroup();
  context->registerKVNotificationForObjectProperty(first.get(), propertyA);
  context->registerKVNotificationForObjectProperty(second.get(), propertyA);
  context->clearKVNotificationsForObject(first.get());
  context->closeChangeGroup();
  EXPECT_TRUE(first->notified.empty());
  EXPECT_EQ(second->notified.size(), 1u);
}

TEST_F(LastValuesTest, ObjectClearedAndRegisteredAgainGetsOnlyItsNewNotifications) {
  first->setSize(3);
  ASSERT_TRUE(NS::isEqual(first->total(), NS::box(int64_t(6))));
  first->notified.clear();
  second->notified.clear();
  std::vector<HBManagedObject*> order;
  first->onNotify = [&] { order.push_back(first.get()); };
  second->onNotify = [&] { order.push_back(second.get()); };
  context->openChangeGroup();
  context->registerKVNotificationForObjectProperty(second.get(), propertyA);
  context->registerKVNotificationForObjectProperty(first.get(), propertyA);
  context->registerKVNotificationForObjectProperty(first.get(), derivedTotal);
  context->clearKVNotificationsForObject(first.get());
  first->setSize(4);  // the cached total (6) is what a new registration reports as previous
  context->registerKVNotificationForObjectProperty(first.get(), derivedTotal);
  context->closeChangeGroup();
  ASSERT_EQ(first->notified.size(), 1u);
  EXPECT_EQ(first->notified[0].first, derivedTotal);
  EXPECT_TRUE(NS::isEqual(first->notified[0].second, NS::box(int64_t(6))));
  EXPECT_EQ(second->notified.size(), 1u);
  // Objects are delivered in the order of their identities, whatever the order of registration.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_LT(order[0], order[1]);
}

TEST_F(LastValuesTest, FirstRememberedValueOfACycleStaysUntilTheNextCycle) {
  context->enableLastValuesRegistration();
  ASSERT_TRUE(context->isLastValuesRegistrationEnabled());
  context->openChangeGroup();
  context->registerChangeForLastValues();
  context->rememberLastValueForObjectAndPropertyOverwriteExisting(NS::box(int64_t(1)), first.get(), propertyA, false);
  context->registerChangeForLastValues();  // same root group: same cycle
  context->rememberLastValueForObjectAndPropertyOverwriteExisting(NS::box(int64_t(2)), first.get(), propertyA, false);
  context->closeChangeGroup();
  Id value;
  ASSERT_TRUE(context->hasRememberedLastValueForObjectAndProperty(&value, first.get(), propertyA));
  EXPECT_TRUE(NS::isEqual(value, NS::box(int64_t(1))));  // readable after the close
  EXPECT_FALSE(context->hasRememberedLastValueForObjectAndProperty(&value, first.get(), propertyB));

  context->openChangeGroup();
  context->registerChangeForLastValues();  // a new cycle
  EXPECT_FALSE(context->hasRememberedLastValueForObjectAndProperty(&value, first.get(), propertyA));
  context->rememberLastValueForObjectAndPropertyOverwriteExisting(NS::box(int64_t(3)), first.get(), propertyA, false);
  context->rememberLastValueForObjectAndPropertyOverwriteExisting(NS::box(int64_t(4)), first.get(), propertyA, true);
  ASSERT_TRUE(context->hasRememberedLastValueForObjectAndProperty(&value, first.get(), propertyA));
  EXPECT_TRUE(NS::isEqual(value, NS::box(int64_t(4))));
  context->closeChangeGroup();
}

TEST_F(LastValuesTest, RememberedValueIsACopy) {
  const Ref<NSMutableArray> list = NSMutableArray::array();
  list->addObject(Id(u"before"_qs));
  context->rememberLastValueForObjectAndPropertyOverwriteExisting(Id(list), first.get(), propertyA, true);
  list->addObject(Id(u"after"_qs));
  Id value;
  ASSERT_TRUE(context->hasRememberedLastValueForObjectAndProperty(&value, first.get(), propertyA));
  EXPECT_EQ(NS::count(value), 1u);
}

TEST_F(LastValuesTest, DeletedObjectKeepsItsGenerationForOneMoreCycle) {
  context->addToObjectsDeletedInCycle(first.get());
  EXPECT_TRUE(context->isDeletedInCurrentCycle(first.get()));
  context->cleanupObjectsDeletedInCycle();  // cycle n+1
  EXPECT_FALSE(context->isDeletedInCurrentCycle(first.get()));
  EXPECT_TRUE(context->shouldObjectDelayFreeDerivedValues(first.get()));
  context->cleanupObjectsDeletedInCycle();  // cycle n+2: gone
  EXPECT_FALSE(context->shouldObjectDelayFreeDerivedValues(first.get()));

  context->addToObjectsDeletedInCycle(second.get());
  context->insertObject(second);  // inserted again: no longer deleted
  EXPECT_FALSE(context->shouldObjectDelayFreeDerivedValues(second.get()));
}

TEST_F(LastValuesTest, RegistrationCountsDownToTheCallThatEnables) {
  context->disableLastValuesRegistration();
  context->disableLastValuesRegistration();
  bool ranMomentOne = false;
  context->openChangeGroup();
  context->delayedPerformWithMomentRestrictionBlock(1, [&] { ranMomentOne = true; });
  context->enableLastValuesRegistration();
  context->enableLastValuesRegistration();
  EXPECT_FALSE(ranMomentOne);
  EXPECT_FALSE(context->isLastValuesRegistrationEnabled());
  context->enableLastValuesRegistration();
  EXPECT_TRUE(ranMomentOne);
  EXPECT_TRUE(context->isLastValuesRegistrationEnabled());
  context->closeChangeGroup();
}

TEST_F(LastValuesTest, UsingLastValuesIsRestored) {
  EXPECT_FALSE(context->useLastValues());
  context->performWithUsingLastValues([&] {
    EXPECT_TRUE(context->useLastValues());
    context->rememberObjectAsInsertedInCycle(first.get());
  });
  EXPECT_FALSE(context->useLastValues());
  EXPECT_TRUE(context->wasObjectInsertedInCycle(first.get()));
  context->clearRememberedLastValues();
  EXPECT_FALSE(context->wasObjectInsertedInCycle(first.get()));
}

}  // namespace
