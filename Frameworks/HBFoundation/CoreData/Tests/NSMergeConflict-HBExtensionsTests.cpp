// NSMergeConflict(HBExtensions): which snapshot oldSnapshot and newSnapshot answer.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/ObjectGraph/NSMergeConflict.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"

#include <gtest/gtest.h>

namespace {

using ObjectGraphTesting::ObjectGraphTest;

TEST(NSMergeConflictHBExtensions, SnapshotsFallBackToTheCachedOne) {
  const Ref<NSDictionary> cached = NSDictionary::of({{u"name"_qs, u"read"_qs}});
  const Ref<NSDictionary> persisted = NSDictionary::of({{u"name"_qs, u"theirs"_qs}});
  struct Row {
    const char* name;
    Ref<NSDictionary> cached, persisted;
    Ref<NSDictionary> expectedOld, expectedNew;
  };
  // Without a source object there is no object snapshot, so oldSnapshot always falls back.
  const Row rows[] = {
      {"RowChangedElsewhere", cached, persisted, cached, persisted},
      {"RowDeletedElsewhere", cached, nullptr, cached, cached},
      {"NothingKnown", nullptr, nullptr, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSMergeConflict> conflict =
        NSMergeConflict::alloc()->initWithSourceNewVersionOldVersionCachedSnapshotPersistedSnapshot(
            nullptr, 3, 2, row.cached, row.persisted);
    EXPECT_EQ(conflict->oldSnapshot(), row.expectedOld);
    EXPECT_EQ(conflict->newSnapshot(), row.expectedNew);
  }
}

// With a live source, its current values are the old side.
TEST_F(ObjectGraphTest, OldSnapshotIsTheObjectsOwnWhenItHasOne) {
  Ref<NSManagedObject> person = insert(u"Person"_qs);
  person->setValueForKey(Id(u"mine"_qs), u"name"_qs);
  const Ref<NSDictionary> cached = NSDictionary::of({{u"name"_qs, u"read"_qs}});
  Ref<NSMergeConflict> conflict =
      NSMergeConflict::alloc()->initWithSourceNewVersionOldVersionCachedSnapshotPersistedSnapshot(
          person, 0, 1, cached, nullptr);
  ASSERT_TRUE(conflict->objectSnapshot());
  EXPECT_EQ(conflict->oldSnapshot(), conflict->objectSnapshot());
  EXPECT_TRUE(NS::isEqual(conflict->oldSnapshot()->objectForKey(u"name"_qs), Id(u"mine"_qs)));
  EXPECT_EQ(conflict->newSnapshot(), cached);
}

}  // namespace
