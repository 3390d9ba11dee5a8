// HBStandardPropertyDefinition: the definition of a plain property of a managed object class
// that takes part in derived properties (marked <name>SupportsDerivedProperties or named in
// the class's property settings).
#pragma once

#include "HBFoundation/CoreData/HBPropertyDefinition.h"

// Made anew for every entity, which it holds weakly.
class HBStandardPropertyDefinition : public HBPropertyDefinition {
  HB_OBJECT(HBStandardPropertyDefinition, HBPropertyDefinition)
public:
  Ref<HBStandardPropertyDefinition> initWithEntityName(const Ref<HBEntityDescription>& entity, const QString& name);

  bool canBeSet() const override { return canBeSet_; }  // the instances answer set<Name>:
  Ref<HBEntityDescription> entity() const override;

protected:
  HBStandardPropertyDefinition() = default;
  ~HBStandardPropertyDefinition() override;
  void setupCanBeSet() override;

private:
  bool canBeSet_ = false;
  WeakRef<HBEntityDescription> entity_;
};
