// HBGrouping: how a tree controller arranges its objects in groups: the tiers, a filter and
// whether the objects' own hierarchy is kept below the last tier.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

class NSArray;
class NSClass;
class NSPredicate;

// Immutable after initialisation; a plain runtime description without a stored form. The
// initialiser claims its tiers: each tier's `grouping` becomes the new grouping (held weakly by
// the tier) and its `index` its position, so a tier belongs to the grouping made with it last.
// Views rebuild groupings from their configuration and compare them with isEqualFuzzy.
class HBGrouping : public NSObject {
  HB_OBJECT(HBGrouping, NSObject)
public:
  // tiers: HBGroupingTier objects, outermost first (nil: none). filterPredicate nil groups every
  // object. objectClass: the class of the grouped objects.
  Ref<HBGrouping> initWithTiersFilterPredicateMaintainsHierarchyObjectClass(const Ref<NSArray>& tiers,
                                                                           const Ref<NSPredicate>& filterPredicate,
                                                                           bool maintainsHierarchy,
                                                                           NSClass* objectClass);

  const Ref<NSArray>& tiers() const { return tiers_; }
  const Ref<NSPredicate>& filterPredicate() const { return filterPredicate_; }
  bool maintainsHierarchy() const { return maintainsHierarchy_; }
  NSClass* objectClass() const { return objectClass_; }

  // The other is a grouping with the same flag, the same class, identical or equal predicates
  // and tier lists equal element by element.
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // As isEqual, but the tiers compared with their fuzzy equality.
  bool isEqualFuzzy(const Id& other) override;
  QString description() const override;

protected:
  HBGrouping();  // out of line: the fields hold forward-declared classes
  ~HBGrouping() override;

private:
  bool isEqualToGroupingFuzzy(const NSObject* other, bool fuzzy) const;

  Ref<NSArray> tiers_;
  Ref<NSPredicate> filterPredicate_;
  bool maintainsHierarchy_ = false;
  NSClass* objectClass_ = nullptr;  // class objects are immortal
};
