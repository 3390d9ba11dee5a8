// HBGrouping: claiming the tiers, equality and fuzzy equality of groupings.
#include "HBFoundation/TreeController/HBGrouping.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TreeController/HBGroupingTier.h"

HB_IMPLEMENT_CLASS(HBGrouping, NSObject) {
  b.property("tiers", &HBGrouping::tiers);
  b.property("filterPredicate", &HBGrouping::filterPredicate);
  b.property("maintainsHierarchy", &HBGrouping::maintainsHierarchy);
  b.property("objectClass", &HBGrouping::objectClass);
}

HBGrouping::HBGrouping() = default;
HBGrouping::~HBGrouping() = default;

Ref<HBGrouping> HBGrouping::initWithTiersFilterPredicateMaintainsHierarchyObjectClass(
    const Ref<NSArray>& tiers, const Ref<NSPredicate>& filterPredicate, bool maintainsHierarchy, NSClass* objectClass) {
  if (!super::init()) return nullptr;
  tiers_ = tiers ? tiers->copy().as<NSArray>() : NSArray::array();
  filterPredicate_ = filterPredicate ? filterPredicate->copy().as<NSPredicate>() : nullptr;
  maintainsHierarchy_ = maintainsHierarchy;
  objectClass_ = objectClass;
  uint64_t index = 0;
  for (const Id& element : tiers_->enumerable()) {
    const Ref<HBGroupingTier> tier = element.as<HBGroupingTier>();
    HBAssert(tier, "a grouping's tiers are HBGroupingTier objects");
    tier->setGrouping(this);
    tier->setIndex(index++);
  }
  return this;
}

bool HBGrouping::isEqualToGroupingFuzzy(const NSObject* other, bool fuzzy) const {
  const auto* grouping = dynamic_cast<const HBGrouping*>(other);
  if (!grouping) return false;
  if (grouping == this) return true;
  if (maintainsHierarchy_ != grouping->maintainsHierarchy_ || objectClass_ != grouping->objectClass_) return false;
  if (!NS::isEqual(filterPredicate_, grouping->filterPredicate_)) return false;
  if (!fuzzy) return NS::isEqual(tiers_, grouping->tiers_);
  const uint64_t count = NS::count(tiers_);
  if (count != NS::count(grouping->tiers_)) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const Id tier = tiers_->objectAtIndex(i);
    if (!tier->isEqualFuzzy(grouping->tiers_->objectAtIndex(i))) return false;
  }
  return true;
}

bool HBGrouping::isEqual(const NSObject* other) const { return isEqualToGroupingFuzzy(other, false); }

bool HBGrouping::isEqualFuzzy(const Id& other) { return isEqualToGroupingFuzzy(other.get(), true); }

uint64_t HBGrouping::hash() const {
  uint64_t h = 17;
  for (const uint64_t field : {uint64_t(reinterpret_cast<uintptr_t>(objectClass_) >> 4), NS::hash(filterPredicate_),
                               NS::hash(tiers_), uint64_t(maintainsHierarchy_)}) {
    h = h * 37 + field;
  }
  return h;
}

QString HBGrouping::description() const {
  return NS::stringWithFormat(u"%@ tiers: %@ filter: %@ maintainsHierarchy: %d"_qs, super::description(), tiers_,
                              filterPredicate_, int(maintainsHierarchy_));
}
