// HBDeferredDispatchKeyValueObserver with a context: changes of one change group arrive once, at
// the first moment the restriction allows.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/GCD/HBDeferredDispatchKeyValueObserver.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/Foundation/NSError.h"

#include <gtest/gtest.h>

// Two observable properties.
class CtxTestObservable : public NSObject {
  HB_OBJECT(CtxTestObservable, NSObject)
  HB_PROPERTY(int64_t, "width", width, setWidth)
  HB_PROPERTY(int64_t, "height", height, setHeight)
protected:
  CtxTestObservable() = default;
};

HB_IMPLEMENT_CLASS(CtxTestObservable, NSObject) {
  b.property("width", &CtxTestObservable::width, &CtxTestObservable::setWidth);
  b.property("height", &CtxTestObservable::height, &CtxTestObservable::setHeight);
}

namespace {

TEST(HBManagedObjectContextDeferredObserver, OneDeliveryAtTheRootGroupsClose) {
  const Ref<HBManagedObjectContext> context = HBManagedObjectContext::alloc()->init();
  std::vector<Id> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(CtxTestObservable::alloc());
  int deliveries = 0;
  Ref<NSSet> keyPaths, changed;
  const Ref<HBDeferredDispatchKeyValueObserver> observer =
      NSObject::deferredObserveKeyPathsOfObjectsManagedObjectContextMomentRestrictionUsingBlock(
          Id(NSArray::arrayWithVector({Id(u"width"_qs), Id(u"height"_qs)})), Id(NSArray::arrayWithVector(objects)),
          context, HBPerformMomentRootGroupClosing, [&](const Ref<NSSet>& k, const Ref<NSSet>& o) {
            ++deliveries;
            keyPaths = k;
            changed = o;
          });
  ASSERT_TRUE(observer);
  EXPECT_EQ(observer->momentRestriction(), HBPerformMomentRootGroupClosing);
  EXPECT_EQ(observer->managedObjectContext(), context);
  context->openChangeGroup();
  auto at = [&](int i) { return objects[size_t(i)].as<CtxTestObservable>(); };
  at(0)->setWidth(1);
  at(1)->setWidth(2);
  at(2)->setHeight(3);
  at(0)->setHeight(4);
  at(1)->setWidth(5);
  context->performPendingActionsAtMoment(HBPerformMomentIntermediate);
  EXPECT_EQ(deliveries, 0);  // restriction 0 waits for the root group's close
  context->closeChangeGroup();
  EXPECT_EQ(deliveries, 1);
  EXPECT_EQ(NS::count(keyPaths), 2u);
  EXPECT_EQ(NS::count(changed), 3u);
  observer->dispose();
  context->dispose();
}

TEST(HBManagedObjectContextDeferredObserver, DisposedWhilePendingDeliversNothing) {
  const Ref<HBManagedObjectContext> context = HBManagedObjectContext::alloc()->init();
  const Ref<CtxTestObservable> object = CtxTestObservable::alloc();
  int deliveries = 0;
  const Ref<HBDeferredDispatchKeyValueObserver> observer =
      object->addDeferredObserverForKeyPathManagedObjectContextMomentRestrictionUsingBlock(
          u"width"_qs, context, HBPerformMomentIntermediate, [&](const Ref<NSSet>&, const Ref<NSSet>&) { ++deliveries; });
  context->openChangeGroup();
  object->setWidth(9);
  observer->dispose();
  context->closeChangeGroup();
  EXPECT_EQ(deliveries, 0);
  context->dispose();
}

TEST(HBManagedObjectContextDeferredObserver, NilContextGivesADisposedObserver) {
  const Ref<CtxTestObservable> object = CtxTestObservable::alloc();
  const Ref<HBDeferredDispatchKeyValueObserver> observer =
      object->addDeferredObserverForKeyPathsManagedObjectContextMomentRestrictionUsingBlock(
          Id(u"width"_qs), nullptr, 1, [](const Ref<NSSet>&, const Ref<NSSet>&) {});
  if (observer) {
    EXPECT_TRUE(observer->isDisposed());
    observer->dispose();
  }
}

}  // namespace
