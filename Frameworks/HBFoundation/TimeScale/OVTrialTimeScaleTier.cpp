// OVTrialTimeScaleTier: the trial copy of a tier, the factory that copyBaseWithTimeScaleBase
// uses, and applying the trial's choices to the real tier.
#include "HBFoundation/TimeScale/OVTrialTimeScaleTier.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleBase.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"

HB_IMPLEMENT_CLASS(OVTrialTimeScaleTier, HBTimeScaleTierBase) {}

HB_ON_LOAD {
  HBTimeScaleTierBase::setTrialTierFactory(
      [](HBTimeScaleBase* trialTimeScale, const Ref<HBTimeScaleTier>& tier) -> Ref<HBTimeScaleTierBase> {
        return OVTrialTimeScaleTier::alloc()->initWithTimeScaleBaseTier(trialTimeScale, tier);
      });
}

Ref<OVTrialTimeScaleTier> OVTrialTimeScaleTier::initWithTimeScaleBaseTier(HBTimeScaleBase* trialTimeScale,
                                                                         const Ref<HBTimeScaleTier>& tier) {
  if (!super::initWithTimeScaleBase(trialTimeScale)) return nullptr;
  tier_ = WeakRef<HBTimeScaleTier>(tier);
  return this;
}

Ref<HBTimeScaleTier> OVTrialTimeScaleTier::tier() { return tier_.lock(); }

void OVTrialTimeScaleTier::applyConfiguration() {
  const Ref<HBTimeScaleTier> real = tier();
  if (!real) return;
  real->setUnit(unit_);
  real->setClusterSize(clusterSize_);
  real->setStyle(style_);
  // Last: the unit and style changes above invalidate the real tier's widths.
  real->setCellWidthForLabels(cellWidthForLabels_);
  real->setDelegateCellWidth(delegateCellWidth_);
  real->setDelegateCellWidthIsMinimum(delegateCellWidthIsMinimum_);
}
