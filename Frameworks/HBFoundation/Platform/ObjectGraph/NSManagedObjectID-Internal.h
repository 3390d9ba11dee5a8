// NSManagedObjectID-Internal: how the framework makes object IDs and reads their URIs.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace objectgraph {

// A parsed object URI; names are not resolved yet (the coordinator maps the store
// identifier to a store and the entity name to an entity of its model).
struct ObjectURI {
  NSManagedObjectID::Kind kind = NSManagedObjectID::KindPermanent;
  QString storeIdentifier;  // empty for temporary IDs
  QString entityName;
  int64_t key = 0;          // permanent: ≥ 1
  QUuid temporaryUUID;      // temporary
  QString reference;        // reference: unescaped
};

struct ObjectIDFactory {
  // entity must not be nil; store and its identifier come together.
  static Ref<NSManagedObjectID> permanentID(const Ref<NSEntityDescription>& entity, const Id& store,
                                            const QString& storeIdentifier, int64_t key);
  // A new temporary ID with a fresh UUID; store may be nil (not yet assigned).
  static Ref<NSManagedObjectID> temporaryID(const Ref<NSEntityDescription>& entity, const Id& store);
  static Ref<NSManagedObjectID> temporaryIDWithUUID(const Ref<NSEntityDescription>& entity, const Id& store,
                                                    const QUuid& uuid);
  // The incremental store's IDs; reference is not nil.
  static Ref<NSManagedObjectID> referenceID(const Ref<NSEntityDescription>& entity, const Id& store,
                                            const QString& storeIdentifier, const Id& reference);
  // The same temporary identity assigned to a store (equal to `id`, which stays as it was).
  static Ref<NSManagedObjectID> temporaryIDAssignedToStore(const Ref<NSManagedObjectID>& id, const Id& store);
};

// The URI text of an object ID of the given kind (see NSManagedObjectID).
QString objectURIString(const ObjectURI& uri);
// One of the three forms exactly, else nullopt: scheme "x-coredata", a store part (empty for
// temporary IDs only), an ASCII identifier as entity, then p<decimal key ≥ 1>, t<UUID> or
// r<percent-escaped reference>; no query, fragment or further path.
std::optional<ObjectURI> parseObjectURI(const QString& text);

}  // namespace objectgraph
