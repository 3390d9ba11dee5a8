// OVTrialTimeScaleTier: the copy of one time-scale tier inside a trial time scale.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/Ref.h"
#include "HBFoundation/TimeScale/HBTimeScaleTierBase.h"

class HBTimeScaleBase;
class HBTimeScaleTier;

// Made by a real tier's copyBaseWithTimeScaleBase with its unit, style, cluster size, lock,
// formatter and cell widths. Its unit, style and cluster size change through the base
// operations, which tell only the trial time scale. The real tier is held weakly and answers
// tier(), so a unit change takes the real tier's style choices. Main thread only.
class OVTrialTimeScaleTier : public HBTimeScaleTierBase {
  HB_OBJECT(OVTrialTimeScaleTier, HBTimeScaleTierBase)
public:
  // The trial time scale is held weakly, like any tier's owner.
  Ref<OVTrialTimeScaleTier> initWithTimeScaleBaseTier(HBTimeScaleBase* trialTimeScale, const Ref<HBTimeScaleTier>& tier);
  Ref<OVTrialTimeScaleTier> init() { return nullptr; }  // a trial tier needs its real tier

  Ref<HBTimeScaleTier> tier() override;  // the real tier; nil once it is gone

  // Sets on the real tier, in this order, the unit, cluster size, style, label cell width,
  // delegate cell width and its minimum flag, so the real tier need not work the widths out
  // again. Does nothing when the real tier is gone.
  void applyConfiguration();

protected:
  OVTrialTimeScaleTier() = default;

private:
  WeakRef<HBTimeScaleTier> tier_;
};
