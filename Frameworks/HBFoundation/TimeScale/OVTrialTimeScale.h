// OVTrialTimeScale: a copy of a time scale on which the layout tries a finer unit configuration.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/Ref.h"
#include "HBFoundation/TimeScale/HBTimeScaleBase.h"

class HBTimeScale;

// Made by the real time scale's copyBase with the real scale and a trial copy of every tier
// (OVTrialTimeScaleTier). Changing units and cluster sizes here only invalidates the trial's
// own cluster configurations: no view or observer of the real time scale hears of it until
// the real time scale applies the trial (HBTimeScale::applyConfiguration). What a trial tier
// asks of its owner's real time scale (label formatters and widths, the delegate's cell
// width suggestions, the mapping delegate's seconds per unit) goes to timeScale(). Holds the
// real time scale weakly; the real one keeps at most one trial, cached until its units change.
// Main thread only.
class OVTrialTimeScale : public HBTimeScaleBase {
  HB_OBJECT(OVTrialTimeScale, HBTimeScaleBase)
public:
  // The real time scale's parameters and locality; no tiers yet.
  Ref<OVTrialTimeScale> initWithTimeScale(const Ref<HBTimeScale>& timeScale);
  Ref<OVTrialTimeScale> init() { return nullptr; }  // a trial needs its real time scale

  Ref<HBTimeScaleBase> timeScale() override;  // the real time scale; nil once it is gone
  void dumpProperties() override {}            // writes nothing

protected:
  OVTrialTimeScale() = default;

private:
  WeakRef<HBTimeScale> timeScale_;
};
