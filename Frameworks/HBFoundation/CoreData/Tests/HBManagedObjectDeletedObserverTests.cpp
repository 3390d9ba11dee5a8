// HBManagedObjectDeletedObserver: each watched object reported once when its deletion is processed.
#include "HBFoundation/CoreData/HBManagedObjectDeletedObserver.h"

#include "HBFoundation/CoreData/Tests/DerivedPropertiesFixture.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"

#include <gtest/gtest.h>

#include <vector>

namespace DerivedTesting {
namespace {

class DeletedObserverTest : public DerivedPropertiesTest {
protected:
  Ref<HBManagedObjectDeletedObserver> observe(std::initializer_list<Id> objects) {
    const Ref<HBManagedObjectDeletedObserver> observer =
        HBManagedObjectDeletedObserver::alloc()->initWithObjects(NSArray::of(objects));
    observer->startObservingWithUpdateBlock([this](const Ref<NSSet>& deleted) { reports.push_back(deleted); });
    return observer;
  }
  std::vector<Ref<NSSet>> reports;
};

TEST_F(DeletedObserverTest, ReportsTheWatchedObjectsThatWereDeletedOnce) {
  const Ref<DerivedActivity> watched = insertActivity();
  const Ref<DerivedActivity> alsoWatched = insertActivity();
  const Ref<DerivedActivity> other = insertActivity();
  const Ref<HBManagedObjectDeletedObserver> observer = observe({Id(watched), Id(alsoWatched)});
  EXPECT_EQ(observer->managedObjectContext().get(), context.get());

  context->deleteObject(watched);
  context->deleteObject(other);
  context->processPendingChanges();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(NS::isEqual(reports[0], NSSet::of({Id(watched)})));
  EXPECT_TRUE(NS::isEqual(observer->observedObjects(), NSSet::of({Id(alsoWatched)})));

  // A later notification listing it again reports nothing.
  observer->updateForManagedObjectContextObjectsDidChange(
      NSDictionary::of({{Id(NSDeletedObjectsKey.string()), NSSet::of({Id(watched)})}}));
  EXPECT_EQ(reports.size(), 1u);
  observer->dispose();
}

TEST_F(DeletedObserverTest, DisposedObserverReportsNothing) {
  const Ref<DerivedActivity> watched = insertActivity();
  const Ref<HBManagedObjectDeletedObserver> observer = observe({Id(watched)});
  observer->dispose();
  context->deleteObject(watched);
  context->processPendingChanges();
  observer->updateForManagedObjectContextObjectsDidChange(
      NSDictionary::of({{Id(NSDeletedObjectsKey.string()), NSSet::of({Id(watched)})}}));
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace DerivedTesting
