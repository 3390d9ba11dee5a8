// HBManagedObjectProperties: typed accessors for code over the accessors made at run time:
// HB_PERSISTENT_PROPERTY, HB_DERIVED_PROPERTY, HB_TO_MANY_PROPERTY and HB_UNIQUING_ACCESSORS,
// with the accessor slot that caches each one's property definition.
#pragma once

#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace HB {

// The definition of one key for each entity a typed accessor met: after the first call per
// entity a read is one scan of a short list, without a lookup by name. Keyed by the object's
// entity rather than its class, so a class used by two models (tests, migrations) never reads
// a definition of the other model. The slot holds the entities weakly: a closed document's
// model goes, and its entries are dropped when the next entity is added. Any thread.
class AccessorSlot {
public:
  explicit AccessorSlot(const char* key) : key_(key) {}
  ~AccessorSlot();
  AccessorSlot(const AccessorSlot&) = delete;
  AccessorSlot& operator=(const AccessorSlot&) = delete;

  // The object's definition of the key; raises when its entity has no such property (or not
  // of that kind): a typed accessor that names no property is a programming error.
  HBPropertyDefinition* definitionFor(const HBManagedObject* object);
  HBPersistentPropertyDefinition* persistentDefinitionFor(const HBManagedObject* object);
  HBDerivedPropertyDefinition* derivedDefinitionFor(const HBManagedObject* object);

private:
  struct Entry {
    const NSObject* entity = nullptr;  // an HBEntityDescription, compared by address first
    // Alive exactly while `entity` is the entity met (a later one may reuse the address).
    WeakRef<NSObject> liveEntity;
    HBPropertyDefinition* definition = nullptr;  // owned by the entity
  };
  using Entries = std::vector<Entry>;

  const char* key_;
  std::atomic<const Entries*> entries_{nullptr};
  std::mutex mutex_;  // serialises publishing and guards retired_
  // Snapshots replaced while readers may still scan them; freed with the slot.
  std::vector<const Entries*> retired_;
};

}  // namespace HB

// A persistent property with getter, setter and the direct forms, which need no change
// permission of their own (they are the same accessors):
//   HB_PERSISTENT_PROPERTY(Ref<OVDuration>, "duration", duration, Duration)
//     → duration(), setDuration(v), directDuration(), setDirectDuration(v)
// The optional last argument is `override` when a base or protocol declares the members.
#define HB_PERSISTENT_PROPERTY(Type, key, getter, Name, ...)                                               \
public:                                                                                                    \
  virtual Type getter() __VA_ARGS__ {                                                                      \
    static ::HB::AccessorSlot hbSlot(key);                                                                 \
    return ::Boxing<Type>::unbox(this->persistentValueForProperty(hbSlot.persistentDefinitionFor(this)));  \
  }                                                                                                        \
  virtual void set##Name(const Type& value) __VA_ARGS__ {                                                  \
    static ::HB::AccessorSlot hbSlot(key);                                                                 \
    this->setPersistentValueForProperty(::Boxing<Type>::box(value), hbSlot.persistentDefinitionFor(this)); \
  }                                                                                                        \
  Type direct##Name() { return getter(); }                                                                 \
  void setDirect##Name(const Type& value) { set##Name(value); }

// A derived property's getter (calculated when not valid, the read registered):
//   HB_DERIVED_PROPERTY(Ref<OVDuration>, "plannedDuration", plannedDuration)
#define HB_DERIVED_PROPERTY(Type, key, getter, ...)                                                     \
public:                                                                                                 \
  virtual Type getter() __VA_ARGS__ {                                                                   \
    static ::HB::AccessorSlot hbSlot(key);                                                              \
    return ::Boxing<Type>::unbox(this->derivedValueForProperty(hbSlot.derivedDefinitionFor(this)));     \
  }

// A to-many relationship: tasks() (the relationship's set), addTasks(set), removeTasks(set):
//   HB_TO_MANY_PROPERTY("tasks", tasks, Tasks)
#define HB_TO_MANY_PROPERTY(key, getter, Name)                                                             \
public:                                                                                                    \
  virtual Ref<NSSet> getter() {                                                                            \
    static ::HB::AccessorSlot hbSlot(key);                                                                 \
    return this->persistentValueForProperty(hbSlot.persistentDefinitionFor(this)).template as<NSSet>();    \
  }                                                                                                        \
  virtual void add##Name(const Ref<NSSet>& objects) {                                                      \
    static ::HB::AccessorSlot hbSlot(key);                                                                 \
    this->changePersistentRelationshipWithSetMutationUsingObjects(hbSlot.persistentDefinitionFor(this),    \
                                                                  NSKeyValueUnionSetMutation, objects);    \
  }                                                                                                        \
  virtual void remove##Name(const Ref<NSSet>& objects) {                                                   \
    static ::HB::AccessorSlot hbSlot(key);                                                                 \
    this->changePersistentRelationshipWithSetMutationUsingObjects(hbSlot.persistentDefinitionFor(this),    \
                                                                  NSKeyValueMinusSetMutation, objects);    \
  }

// For classes that adopt HBUniquing: the getter reads the attribute "uniqueID", the setter is
// HBManagedObject's, which keeps the context's table by unique ID current.
#define HB_UNIQUING_ACCESSORS()                                                                 \
public:                                                                                         \
  QString uniqueID() override {                                                                 \
    static ::HB::AccessorSlot hbSlot("uniqueID");                                               \
    return ::Boxing<QString>::unbox(this->persistentValueForProperty(hbSlot.persistentDefinitionFor(this))); \
  }                                                                                             \
  void setUniqueID(const QString& uniqueID) override { HBManagedObject::setUniqueID(uniqueID); }
