// NSMergeConflict: one object whose row another writer changed or deleted after the context
// read it, as listed under "conflictList" of a failed save (133020).
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

class NSDictionary;
class NSManagedObject;

// Immutable. Snapshots map property names to values for the attributes and to-ones that are
// stored (transient properties and to-manys are not part of a row's versioned values), with
// NSNull for nil; to-ones are the context's objects for the destination IDs, as
// committedValuesForKeys answers them. Holds its source object strongly.
class NSMergeConflict : public NSObject {
  HB_OBJECT(NSMergeConflict, NSObject)
public:
  // objectSnapshot is taken from `source` now: its current values, nil for a deleted object
  // (it writes no values) or a nil source. newVersion is the persisted row's version (0 when
  // the row is gone), oldVersion the version the context read.
  Ref<NSMergeConflict> initWithSourceNewVersionOldVersionCachedSnapshotPersistedSnapshot(
      const Ref<NSManagedObject>& source, uint64_t newVersion, uint64_t oldVersion,
      const Ref<NSDictionary>& cachedSnapshot, const Ref<NSDictionary>& persistedSnapshot);

  Ref<NSManagedObject> sourceObject() const;
  // The values the context holds (and would have saved).
  Ref<NSDictionary> objectSnapshot() const { return objectSnapshot_; }
  // The row the context read.
  Ref<NSDictionary> cachedSnapshot() const { return cachedSnapshot_; }
  // The row in the store now; nil when another writer deleted it.
  Ref<NSDictionary> persistedSnapshot() const { return persistedSnapshot_; }
  uint64_t newVersionNumber() const { return newVersionNumber_; }
  uint64_t oldVersionNumber() const { return oldVersionNumber_; }

  QString description() const override;

  // MARK: NSMergeConflict(HBExtensions)
  // Defined in HBFoundation/CoreData/NSMergeConflict-HBExtensions.cpp.

  // objectSnapshot, else cachedSnapshot.
  Ref<NSDictionary> oldSnapshot() const;
  // persistedSnapshot, else cachedSnapshot.
  Ref<NSDictionary> newSnapshot() const;

protected:
  NSMergeConflict() = default;
  ~NSMergeConflict() override;

private:
  Ref<NSManagedObject> sourceObject_;
  Ref<NSDictionary> objectSnapshot_, cachedSnapshot_, persistedSnapshot_;
  uint64_t newVersionNumber_ = 0, oldVersionNumber_ = 0;
};
