// MetadataStamp-Internal: the framework's keys on a store's metadata dictionary.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSDictionary;
class NSManagedObjectModel;

namespace objectgraph {

// One place stamps the framework's keys, so a store being made, metadata set through the
// coordinator and a migrated store agree: "NSStoreType", "NSStoreUUID",
// "NSStoreModelVersionHashes" (entity name → SHA-256), "NSStoreModelVersionHashesVersion",
// "NSStoreModelVersionIdentifiers" (the model's virtual versionIdentifiers() read at this
// moment, sorted, as a list: property lists have no sets) and
// "NSPersistenceFrameworkVersion". Every other key of the given dictionary stays as given.
// Saves write the pending dictionary as it is and never stamp.
struct MetadataStamp {
  // nil metadata: only the framework's keys. nil model: no hashes or identifiers.
  static Ref<NSDictionary> stamped(const Ref<NSDictionary>& metadata, const QString& storeType,
                                   const QString& storeUUID, const Ref<NSManagedObjectModel>& model);
  // A new store UUID: upper case, 36 characters.
  static QString newStoreUUID();
};

}  // namespace objectgraph
