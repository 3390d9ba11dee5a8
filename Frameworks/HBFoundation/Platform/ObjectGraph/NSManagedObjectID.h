// NSManagedObjectID: the identity of a managed object: its entity, its store and the key of
// its row (or a temporary identity before its first save).
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>
#include <QUuid>

#include <cstdint>

class NSPersistentStore;
class NSURL;

namespace objectgraph {
struct ObjectIDFactory;
}

// Immutable once made and shared by every context and thread; the framework makes them
// (objectgraph::ObjectIDFactory). Three kinds, each with its URI form:
// - permanent: a row key of a store, x-coredata://<store UUID>/<Entity>/p<key>;
// - temporary: an object inserted and not yet saved, x-coredata:///<Entity>/t<UUID>; it
//   answers the store its object was assigned to (nil before the assignment);
// - reference: a key of an incremental store, x-coredata://<store UUID>/<Entity>/r<escaped>.
// Two permanent or reference IDs are equal when their store (the same object), root entity
// and key are; temporary IDs by their UUID. An ID keeps its entity and store alive.
class NSManagedObjectID : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSManagedObjectID, NSObject)
public:
  enum Kind : uint8_t { KindPermanent, KindTemporary, KindReference };

  Ref<NSEntityDescription> entity() const { return entity_; }
  // The store as an object; include NSPersistentStore.h to call persistentStore().
  const Id& persistentStoreObject() const { return store_; }
  template <class Store = NSPersistentStore>
  Ref<Store> persistentStore() const {
    return Ref<Store>(static_cast<Store*>(store_.get()));
  }
  bool isTemporaryID() const { return kind_ == KindTemporary; }

  // "x-coredata://…" as above; a temporary ID has no store part whether assigned or not.
  Ref<NSURL> URIRepresentation() const;
  QString URIString() const;  // the same as text

  Kind kind() const { return kind_; }
  QString storeIdentifier() const { return storeIdentifier_; }  // QString() for temporary IDs
  int64_t key() const { return key_; }                          // permanent IDs: Z_PK; else 0
  QUuid temporaryUUID() const { return temporaryUUID_; }        // temporary IDs only
  Id referenceObject() const { return reference_; }             // reference IDs only

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // "<x-coredata://…/Commit/p42>"
  Id copyWithZone(void*) const override { return Id(const_cast<NSManagedObjectID*>(this)); }

  // MARK: NSManagedObjectID(HBExtensions)
  // Bodies in HBFoundation/CoreData/NSManagedObjectID-HBExtensions.cpp.
  QString serializedObjectID() const;  // the URI representation's absolute string
  // Whether the serialised ID contains "/<entityName>/".
  static bool serializedObjectIDContainsEntityName(const QString& serializedObjectID, const QString& entityName);
  // 0 for a temporary ID; else the integer reading of the URI's last path component after its
  // first character (0 when no digits follow).
  uint64_t primaryKey() const;
  QString javascriptCompatibleIdentifier() const;  // the URI's last path component, "-" as "_"

protected:
  NSManagedObjectID() = default;
  ~NSManagedObjectID() override;

private:
  friend struct objectgraph::ObjectIDFactory;

  Ref<NSEntityDescription> entity_;
  NSEntityDescription* rootEntity_ = nullptr;  // the entity's root, kept by entity_'s model
  Id store_;                                    // nil for an unassigned temporary ID
  QString storeIdentifier_;                     // the store's UUID when the ID was made
  Kind kind_ = KindPermanent;
  int64_t key_ = 0;
  QUuid temporaryUUID_;
  Id reference_;
};
