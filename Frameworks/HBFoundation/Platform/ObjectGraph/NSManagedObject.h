// NSManagedObject: an object of an entity, registered in one context: values in slots over
// its committed row, faults, change tracking and inverse maintenance.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class NSDictionary;
class NSEntityDescription;
class NSError;
class NSManagedObjectContext;
class NSManagedObjectID;
class NSMutableSet;
class NSPropertyDescription;
class NSRelationshipDescription;
class NSSet;

namespace objectgraph {
struct IdentityMap;
}

// Confined to its context's queue (asserted with debug checks). Values live in one slot per
// property of the entity, filled on first read from the committed row (shared, immutable);
// writes go to slots. A to-one slot holds its destination object, a to-many slot an
// NSMutableSet of objects, so loaded pairs form cycles: refreshing to a fault drops row, slots
// and relationship sets and breaks them. Objects from a store are made by the class factory
// without the public initialiser; subclasses bind themselves in awakeFromFetch.
class NSManagedObject : public NSObject {
  HB_OBJECT(NSManagedObject, NSObject)
public:
  // Resolves primitive<Key> and setPrimitive<Key>: into entries reading the slot by name.
  struct ClassMethods : NSObject::ClassMethods {
    bool resolveInstanceMethod(SEL selector) override;
  };

  // Inserts into the context (nil: an unregistered object, insertable later through
  // insertObject): temporary ID, registration, pending insert, defaults, awakeFromInsert.
  Ref<NSManagedObject> initWithEntityInsertIntoManagedObjectContext(const Ref<NSEntityDescription>& entity,
                                                                    const Ref<NSManagedObjectContext>& context);

  Ref<NSEntityDescription> entity() const { return entity_; }
  Ref<NSManagedObjectID> objectID() const { return objectID_; }
  // nil after reset, after the context went, and for deleted objects after the save.
  Ref<NSManagedObjectContext> managedObjectContext() const;

  virtual bool isFault() const { return isFault_; }
  // True while the relationship's value has not been read since the last fault.
  bool hasFaultForRelationshipNamed(const QString& name);
  bool isInserted() const { return isInserted_; }
  bool isUpdated() const { return isUpdated_; }
  bool isDeleted() const { return isDeleted_; }
  bool hasChanges() const { return isInserted_ || isUpdated_ || isDeleted_; }

  // Fire the fault (a nil key too).
  virtual void willAccessValueForKey(const QString& key);
  virtual void didAccessValueForKey(const QString& key);
  // For modelled properties: the fault fires first; did-change marks the object updated and
  // updates the inverse of every object that joined or left (inside their own will/did, so
  // their observers fire). Other keys only notify.
  void willChangeValueForKey(const QString& key) override;
  void didChangeValueForKey(const QString& key) override;
  void willChangeValueForKeyWithSetMutationUsingObjects(const QString& key, NSKeyValueSetMutationKind kind,
                                                        const Ref<NSSet>& objects) override;
  void didChangeValueForKeyWithSetMutationUsingObjects(const QString& key, NSKeyValueSetMutationKind kind,
                                                       const Ref<NSSet>& objects) override;

  // Modelled keys: the class's getter or setter entry when a subclass registered one, else
  // will/did access or change around primitive access. To-manys answer an NSSet copy and take
  // any set (nil: empty). Other keys go to NSObject.
  Id valueForKey(const QString& key) override;
  void setValueForKey(const Id& value, const QString& key) override;
  bool validateValueForKeyError(Id& value, const QString& key, Ref<NSError>* error) override;
  // A set whose addObject / removeObject change the relationship (through the class's
  // add<Key>: / remove<Key>: entries when present).
  Ref<NSMutableSet> mutableSetValueForKey(const QString& key);

  // Slot access without notification or change registration; a to-many's primitive value is
  // its mutable set. Unknown keys raise NSUnknownKeyException.
  Id primitiveValueForKey(const QString& key);
  void setPrimitiveValueForKey(const Id& value, const QString& key);
  Id primitiveValueForProperty(const NSPropertyDescription* property);
  void setPrimitiveValueForProperty(const Id& value, const NSPropertyDescription* property);

  // Non-transient properties whose value differs from the committed row (to-manys as sets).
  Ref<NSDictionary> changedValues();
  // The committed row's values for the keys (nil: all properties); to-ones as objects.
  Ref<NSDictionary> committedValuesForKeys(const Ref<NSArray>& keys);

  // Hooks.
  // After the context made the object for an ID (a fault, entity and ID set, registered):
  // the object's initialisation when it comes from a store.
  virtual void awakeAsFault() {}
  virtual void awakeFromInsert() {}
  virtual void awakeFromFetch() {}
  virtual void awakeFromSnapshotEvents(NSSnapshotEventType events) {}
  virtual void prepareForDeletion() {}
  virtual void willSave() {}
  virtual void didSave() {}
  virtual void willTurnIntoFault() {}
  virtual void didTurnIntoFault() {}
  virtual bool validateForInsert(Ref<NSError>* error);
  virtual bool validateForUpdate(Ref<NSError>* error);
  virtual bool validateForDelete(Ref<NSError>* error);

  QString description() const override;

  // MARK: NSManagedObject(HBExtensions)
  // Bodies in HBFoundation/CoreData/NSManagedObject-HBExtensions.cpp (willBeDeleted excepted).
  QString entityName() const;  // the entity's name
  // The object ID's URI path without its leading "/" ("Task/p42"); QString() when the path
  // has fewer than 2 characters.
  QString storeRelativeObjectID() const;
  bool hasChangesInPersistentProperties();  // changedValues is not empty
  // Each key (any enumerable of strings) mapped to valueForKey, NSNull for nil.
  Ref<NSDictionary> snapshotValuesForKeys(const Id& keys);
  // One fetch of the receiver with the key paths prefetched; a failure is only logged.
  void prefetchRelationshipPaths(const Ref<NSArray>& keyPaths);
  // While the relationship `name` is still a fault: one fetch of `objects` (any enumerable of
  // its destinations) with `keyPaths` (nil: none) prefetched; a failure is only logged.
  void batchFaultToManyRelationshipWithNamePrefetchPaths(const Id& objects, const QString& name,
                                                         const Ref<NSArray>& keyPaths);
  void assignToStore(const Ref<NSPersistentStore>& store);  // nil: nothing
  // Sent by the system's context before it deletes the object; managed object classes override.
  virtual void willBeDeleted() {}
  // The root class's change notifications, bypassing this class's change tracking: observers
  // hear of the change, the object is not marked updated.
  void NSObjectWillChangeValueForKey(const QString& key);
  void NSObjectDidChangeValueForKey(const QString& key);
  void NSObjectNotifyKey(const QString& key);  // will and did at once
  // The free functions of the same names, which the members above would otherwise hide in
  // this class and its subclasses.
  static void NSObjectWillChangeValueForKey(NSObject* object, const QString& key) {
    ::NSObjectWillChangeValueForKey(object, key);
  }
  static void NSObjectDidChangeValueForKey(NSObject* object, const QString& key) {
    ::NSObjectDidChangeValueForKey(object, key);
  }

protected:
  NSManagedObject();
  ~NSManagedObject() override;
  void dealloc() override;

private:
  friend class NSManagedObjectContext;
  friend struct objectgraph::IdentityMap;

  void assertQueue() const;
  NSPropertyDescription* propertyForKey(const QString& key) const;
  // The slot, filled from the row when not yet read; fires the fault.
  Id& slot(const NSPropertyDescription* property);
  void fireFault();
  void fillSlot(const NSPropertyDescription* property);
  // Fills the slot from the row without firing the fault (prefetching fills faults that hold
  // rows); a to-many takes prefetchedIDs, when given, instead of asking the store.
  void fillSlotFromRow(const NSPropertyDescription* property, const Ref<NSSet>& prefetchedIDs = nullptr);
  void turnIntoFault();  // drops row, slots and pending to-many changes
  void markUpdated();
  // Inverse maintenance.
  void relationshipWillChange(const NSRelationshipDescription* relationship);
  void relationshipDidChange(const NSRelationshipDescription* relationship);
  void inverseAdd(const NSRelationshipDescription* relationship, NSManagedObject* source);
  void inverseRemove(const NSRelationshipDescription* relationship, NSManagedObject* source);
  bool validateProperties(bool forDelete, Ref<NSError>* error);
  // A saved object's to-many that was neither read nor changed since its row was read: it is
  // still as committed, so saving and validating need not read it (a store query each).
  bool isUntouchedToMany(const NSRelationshipDescription* relationship) const;
  // The members of a to-many value (a set, or nil) as a list, safe to walk while the set changes.
  static std::vector<Id> membersOf(const Id& value);
  std::vector<Id> snapshotValues();
  void restoreValues(const std::vector<Id>& values);

  Ref<NSEntityDescription> entity_;
  Ref<NSManagedObjectID> objectID_;
  NSManagedObjectContext* context_ = nullptr;  // held without ownership: the context clears it
  std::shared_ptr<objectgraph::IdentityMap> map_;  // where this object is registered
  objectgraph::RowRef row_;
  std::vector<Id> slots_;
  std::vector<bool> filled_;
  // To-many changes made while the set was a fault: applied when it fills.
  // Allocated on first use: most objects never need it, and faults should stay small.
  using PendingToMany = std::unordered_map<int64_t, std::pair<std::vector<Id>, std::vector<Id>>>;
  std::unique_ptr<PendingToMany> pendingToMany_;
  PendingToMany& pendingToManyChanges() {
    if (!pendingToMany_) pendingToMany_ = std::make_unique<PendingToMany>();
    return *pendingToMany_;
  }
  // Old relationship values between will- and did-change (nesting allowed).
  std::vector<std::pair<const NSRelationshipDescription*, Id>> changeStack_;
  int inverseEcho_ = 0;  // set while an inverse is being updated: no echo back
  bool isFault_ = false;
  bool isInserted_ = false, isUpdated_ = false, isDeleted_ = false;
  bool awaitsInsertion_ = false;  // made by the initialiser with no context
};
