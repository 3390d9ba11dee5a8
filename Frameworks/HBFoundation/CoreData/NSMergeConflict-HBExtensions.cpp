// NSMergeConflict(HBExtensions): the snapshots before and after a conflict, whichever the
// conflict has.
#include "HBFoundation/Platform/ObjectGraph/NSMergeConflict.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"

Ref<NSDictionary> NSMergeConflict::oldSnapshot() const {
  if (Ref<NSDictionary> snapshot = objectSnapshot()) return snapshot;
  return cachedSnapshot();
}

Ref<NSDictionary> NSMergeConflict::newSnapshot() const {
  if (Ref<NSDictionary> snapshot = persistedSnapshot()) return snapshot;
  return cachedSnapshot();
}
