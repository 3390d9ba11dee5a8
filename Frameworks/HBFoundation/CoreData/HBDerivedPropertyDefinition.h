// HBDerivedPropertyDefinition: the definition of a property calculated by its managed object
// class (calculateDerived<Name>), flushed when what it read changes.
#pragma once

#include "HBFoundation/CoreData/HBPropertyDefinition.h"

#include <cstdint>

// Made by the entity whose class first declares the calculation and shared with its
// subentities while their delayed-flushing flag agrees; holds that entity weakly, and every
// naming-rule lookup asks that entity's managed object class.
class HBDerivedPropertyDefinition : public HBPropertyDefinition {
  HB_OBJECT(HBDerivedPropertyDefinition, HBPropertyDefinition)
public:
  Ref<HBDerivedPropertyDefinition> initWithEntityNameDerivedPropertyIndexCalculateSelectorUsesDelayedFlushing(
      const Ref<HBEntityDescription>& entity, const QString& name, uint64_t derivedPropertyIndex,
      SEL calculateSelector, bool usesDelayedFlushing);

  void setup() override;

  bool canBeSet() const override { return canBeSet_; }  // the instances answer set<Name>:
  bool isRelationship() override;                        // its value type is a relationship's
  Ref<HBEntityDescription> entity() const override;

  uint64_t derivedPropertyIndex() const { return derivedPropertyIndex_; }
  bool usesDelayedFlushing() const { return usesDelayedFlushing_; }
  SEL calculateSelector() const { return calculateSelector_; }
  SEL didFlushSelector() const { return didFlushSelector_; }  // didFlush<Name>, or nullptr

protected:
  HBDerivedPropertyDefinition() = default;
  ~HBDerivedPropertyDefinition() override;
  void setupCanBeSet() override;

private:
  bool usesDelayedFlushing_ = false;
  uint64_t derivedPropertyIndex_ = 0;
  bool canBeSet_ = false;
  SEL calculateSelector_ = nullptr;
  SEL didFlushSelector_ = nullptr;
  WeakRef<HBEntityDescription> entity_;
};
