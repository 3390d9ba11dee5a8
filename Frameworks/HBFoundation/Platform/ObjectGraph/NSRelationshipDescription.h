// NSRelationshipDescription: a property naming objects of a destination entity.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"

#include <cstdint>

class NSEntityDescription;

// What deleting the source does to the destinations (applied in processPendingChanges;
// deny is checked at save).
enum NSDeleteRule : uint64_t {
  NSNoActionDeleteRule = 0,
  NSNullifyDeleteRule = 1,
  NSCascadeDeleteRule = 2,
  NSDenyDeleteRule = 3,
};

// Immutable once its model is frozen (see NSPropertyDescription). Destination and inverse
// are held without ownership (weakly): the model owns every entity and property, and a
// relationship and its inverse point at each other. Once frozen, both are valid as long as
// the model lives.
class NSRelationshipDescription : public NSPropertyDescription {
  HB_OBJECT(NSRelationshipDescription, NSPropertyDescription)
public:
  Ref<NSRelationshipDescription> init();

  Ref<NSEntityDescription> destinationEntity() const;
  void setDestinationEntity(const Ref<NSEntityDescription>& entity);
  Ref<NSRelationshipDescription> inverseRelationship() const;
  // Sets this side only; a model's checks require the two sides to name each other.
  void setInverseRelationship(const Ref<NSRelationshipDescription>& inverse);

  // 0 means no bound. A relationship is to-many unless its maximum count is 1; new
  // relationships are to-one (maximum 1).
  uint64_t minCount() const { return minCount_; }
  void setMinCount(uint64_t count);
  uint64_t maxCount() const { return maxCount_; }
  void setMaxCount(uint64_t count);
  bool isToMany() const { return maxCount_ != 1; }
  NSDeleteRule deleteRule() const { return deleteRule_; }  // nullify by default
  void setDeleteRule(NSDeleteRule rule);
  // Ordered relationships are not supported: a model holding one is refused.
  bool isOrdered() const { return isOrdered_; }
  void setOrdered(bool ordered);

  Id copyWithZone(void*) const override;  // keeps destination and inverse (the same objects)

protected:
  NSRelationshipDescription() = default;
  ~NSRelationshipDescription() override;

private:
  friend class objectgraph::ModelFreezer;
  WeakRef<NSEntityDescription> destinationEntity_;
  WeakRef<NSRelationshipDescription> inverseRelationship_;
  // Set when the model freezes, so the hot readers take no weak load; the model keeps both
  // alive as long as it keeps this relationship.
  NSEntityDescription* frozenDestination_ = nullptr;
  NSRelationshipDescription* frozenInverse_ = nullptr;
  uint64_t minCount_ = 0;
  uint64_t maxCount_ = 1;
  NSDeleteRule deleteRule_ = NSNullifyDeleteRule;
  bool isOrdered_ = false;
};
