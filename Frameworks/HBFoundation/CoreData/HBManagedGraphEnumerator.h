// HBManagedGraphEnumerator: a depth-first walk over a managed object and everything it owns
// through cascade-delete relationships, with handlers and filters for objects, attributes and
// relationships.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

class HBManagedObject;
class HBPersistentAttributeDefinition;
class HBPersistentPropertyDefinition;
class HBPersistentRelationshipDefinition;
class NSArray;

// What a handler answers; any value other than these two continues.
enum HBManagedGraphEnumerationResult : uint32_t {
  HBManagedGraphEnumerationContinue = 0,
  HBManagedGraphEnumerationStop = 1,              // ends the whole walk at once
  HBManagedGraphEnumerationSkipRelationship = 2,  // from the relationship handler: not followed
};

// Walks in pre-order, each object at most once per run, the start object first; an object's
// attributes come before its relationships, each list in name order. Only relationships whose
// delete rule is cascade are followed (objects owned by the one walked); the others are only
// handed to the handlers. Every handler and filter is optional. The objects are read through
// their context: run the walk where the context allows access to them. One walk at a time.
class HBManagedGraphEnumerator : public NSObject {
  HB_OBJECT(HBManagedGraphEnumerator, NSObject)
public:
  using ObjectHandler = std::function<uint32_t(const Ref<HBManagedObject>& object)>;
  using PersistentPropertyHandler =
      std::function<uint32_t(const Ref<HBManagedObject>& object, const Ref<HBPersistentPropertyDefinition>& property)>;
  using PersistentAttributeHandler = std::function<uint32_t(const Ref<HBManagedObject>& object,
                                                            const Ref<HBPersistentAttributeDefinition>& attribute)>;
  using PersistentRelationshipHandler = std::function<uint32_t(
      const Ref<HBManagedObject>& object, const Ref<HBPersistentRelationshipDefinition>& relationship)>;
  // (object, definitions in name order) → the definitions to handle, in the order to handle them.
  using DefinitionsFilter = std::function<Ref<NSArray>(const Ref<HBManagedObject>& object, const Ref<NSArray>& definitions)>;
  // (owner, relationship, its value) → the objects to walk: a collection, one object or nil.
  using OwnedObjectsFilter = std::function<Id(const Ref<HBManagedObject>& object,
                                              const Ref<HBPersistentRelationshipDefinition>& relationship,
                                              const Id& value)>;

  Ref<HBManagedGraphEnumerator> initWithStartObject(const Ref<HBManagedObject>& startObject);

  Ref<HBManagedObject> startObject() const { return startObject_; }

  const ObjectHandler& objectHandler() const { return objectHandler_; }
  void setObjectHandler(ObjectHandler handler) { objectHandler_ = std::move(handler); }
  const PersistentPropertyHandler& persistentPropertyHandler() const { return persistentPropertyHandler_; }
  void setPersistentPropertyHandler(PersistentPropertyHandler handler) { persistentPropertyHandler_ = std::move(handler); }
  // Called only when a property or an attribute handler is set.
  const DefinitionsFilter& persistentAttributesFilter() const { return persistentAttributesFilter_; }
  void setPersistentAttributesFilter(DefinitionsFilter filter) { persistentAttributesFilter_ = std::move(filter); }
  const PersistentAttributeHandler& persistentAttributeHandler() const { return persistentAttributeHandler_; }
  void setPersistentAttributeHandler(PersistentAttributeHandler handler) {
    persistentAttributeHandler_ = std::move(handler);
  }
  const DefinitionsFilter& persistentRelationshipsFilter() const { return persistentRelationshipsFilter_; }
  void setPersistentRelationshipsFilter(DefinitionsFilter filter) { persistentRelationshipsFilter_ = std::move(filter); }
  const PersistentRelationshipHandler& persistentRelationshipHandler() const { return persistentRelationshipHandler_; }
  void setPersistentRelationshipHandler(PersistentRelationshipHandler handler) {
    persistentRelationshipHandler_ = std::move(handler);
  }
  const OwnedObjectsFilter& ownedObjectsFilter() const { return ownedObjectsFilter_; }
  void setOwnedObjectsFilter(OwnedObjectsFilter filter) { ownedObjectsFilter_ = std::move(filter); }

  // Empties the visited set and walks from the start object.
  void enumerateGraph();
  // Whether the last (or the running) walk reached the object; the set holds its objects
  // until the next walk starts.
  bool hasVisitedObject(const Id& object) const;
  // Walks one object and what it owns; sets *stop when a handler answered stop.
  void enumerateObjectStop(const Ref<HBManagedObject>& object, bool* stop);

protected:
  HBManagedGraphEnumerator() = default;

private:
  // By identity, holding the objects strongly.
  std::unordered_map<const NSObject*, Id> visitedObjects_;
  Ref<HBManagedObject> startObject_;
  ObjectHandler objectHandler_;
  PersistentPropertyHandler persistentPropertyHandler_;
  DefinitionsFilter persistentAttributesFilter_;
  PersistentAttributeHandler persistentAttributeHandler_;
  DefinitionsFilter persistentRelationshipsFilter_;
  PersistentRelationshipHandler persistentRelationshipHandler_;
  OwnedObjectsFilter ownedObjectsFilter_;
};
