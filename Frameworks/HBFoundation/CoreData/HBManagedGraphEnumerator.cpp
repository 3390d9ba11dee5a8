// HBManagedGraphEnumerator: the depth-first walk over owned objects.
#include "HBFoundation/CoreData/HBManagedGraphEnumerator.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBPersistentAttributeDefinition.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <vector>

HB_IMPLEMENT_CLASS(HBManagedGraphEnumerator, NSObject) {}

namespace {

bool stops(uint32_t result) { return result == HBManagedGraphEnumerationStop; }

Ref<NSArray> sortedByName(std::vector<Ref<HBPersistentPropertyDefinition>>& definitions) {
  // Plain UTF-16 comparison: the order must not depend on the locale.
  std::sort(definitions.begin(), definitions.end(),
            [](const auto& a, const auto& b) { return a->name() < b->name(); });
  return NSArray::arrayWithVector(std::vector<Id>(definitions.begin(), definitions.end()));
}

}  // namespace

Ref<HBManagedGraphEnumerator> HBManagedGraphEnumerator::initWithStartObject(const Ref<HBManagedObject>& startObject) {
  if (!super::init()) return nullptr;
  startObject_ = startObject;
  return this;
}

void HBManagedGraphEnumerator::enumerateGraph() {
  visitedObjects_.clear();
  bool stop = false;
  if (startObject_) enumerateObjectStop(startObject_, &stop);
}

bool HBManagedGraphEnumerator::hasVisitedObject(const Id& object) const {
  return object && visitedObjects_.count(object.get()) > 0;
}

void HBManagedGraphEnumerator::enumerateObjectStop(const Ref<HBManagedObject>& object, bool* stop) {
  bool ignoredStop = false;
  if (!stop) stop = &ignoredStop;
  if (!object) return;
  const uint32_t objectResult = objectHandler_ ? objectHandler_(object) : HBManagedGraphEnumerationContinue;
  visitedObjects_.emplace(object.get(), Id(object));
  if (stops(objectResult)) {
    *stop = true;
    return;
  }

  // Split the entity's persistent definitions; the attributes only when someone handles them.
  const bool handlesAttributes = persistentPropertyHandler_ || persistentAttributeHandler_;
  std::vector<Ref<HBPersistentPropertyDefinition>> attributeList, relationshipList;
  HBEntityDescription* entity = object->hbEntity();
  const Ref<NSDictionary> definitions = entity ? entity->persistentPropertyDefinitionsByName() : nullptr;
  if (definitions) {
    const Ref<NSArray> values = definitions->allValues();
    for (const Id& value : values->enumerable()) {
      const Ref<HBPersistentPropertyDefinition> definition = value.as<HBPersistentPropertyDefinition>();
      if (!definition) continue;
      if (definition->isRelationship()) {
        relationshipList.push_back(definition);
      } else if (handlesAttributes) {
        attributeList.push_back(definition);
      }
    }
  }
  Ref<NSArray> attributes = handlesAttributes ? sortedByName(attributeList) : nullptr;
  Ref<NSArray> relationships = sortedByName(relationshipList);
  if (attributes && persistentAttributesFilter_) attributes = persistentAttributesFilter_(object, attributes);
  if (persistentRelationshipsFilter_) relationships = persistentRelationshipsFilter_(object, relationships);

  if (attributes) {
    for (const Id& value : attributes->enumerable()) {
      const Ref<HBPersistentPropertyDefinition> attribute = value.as<HBPersistentPropertyDefinition>();
      if (persistentPropertyHandler_ && stops(persistentPropertyHandler_(object, attribute))) {
        *stop = true;
        return;
      }
      if (persistentAttributeHandler_ &&
          stops(persistentAttributeHandler_(object, value.as<HBPersistentAttributeDefinition>()))) {
        *stop = true;
        return;
      }
    }
  }

  if (!relationships) return;
  for (const Id& value : relationships->enumerable()) {
    const Ref<HBPersistentRelationshipDefinition> relationship = value.as<HBPersistentRelationshipDefinition>();
    if (!relationship) continue;
    if (persistentPropertyHandler_ && stops(persistentPropertyHandler_(object, relationship))) {
      *stop = true;
      return;
    }
    if (persistentRelationshipHandler_) {
      const uint32_t result = persistentRelationshipHandler_(object, relationship);
      if (stops(result)) {
        *stop = true;
        return;
      }
      if (result == HBManagedGraphEnumerationSkipRelationship) continue;
    }
    const Ref<NSRelationshipDescription> description = relationship->relationshipDescription();
    if (!description || description->deleteRule() != NSCascadeDeleteRule) continue;
    Id owned = object->valueForKey(relationship->name());
    if (ownedObjectsFilter_) owned = ownedObjectsFilter_(object, relationship, owned);
    // A list first: walking may change the relationship's set. A single object counts as a
    // collection of itself, nil and NSNull as empty.
    std::vector<Id> members;
    for (const Id& member : NS::enumerable(owned)) members.push_back(member);
    for (const Id& member : members) {
      if (hasVisitedObject(member)) continue;
      // Only the system's managed objects have the definitions a walk reads.
      const Ref<HBManagedObject> ownedObject = member.as<HBManagedObject>();
      if (!ownedObject) continue;
      enumerateObjectStop(ownedObject, stop);
      if (*stop) return;
    }
  }
}
