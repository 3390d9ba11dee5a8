// OVTrialTimeScale: the trial copy of a time scale and the factory that copyBase uses.
#include "HBFoundation/TimeScale/OVTrialTimeScale.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScale.h"

HB_IMPLEMENT_CLASS(OVTrialTimeScale, HBTimeScaleBase) {}

HB_ON_LOAD {
  HBTimeScaleBase::setTrialTimeScaleFactory([](const Ref<HBTimeScaleBase>& timeScale) -> Ref<HBTimeScaleBase> {
    const Ref<HBTimeScale> real = timeScale.as<HBTimeScale>();
    HBAssert(real, "Only a real time scale has trial copies");
    return OVTrialTimeScale::alloc()->initWithTimeScale(real);
  });
}

Ref<OVTrialTimeScale> OVTrialTimeScale::initWithTimeScale(const Ref<HBTimeScale>& timeScale) {
  HBAssert(timeScale, "A trial time scale copies a real time scale");
  if (!super::initWithParametersLocality(timeScale->parameters(), timeScale->locality())) return nullptr;
  timeScale_ = WeakRef<HBTimeScale>(timeScale);
  return this;
}

Ref<HBTimeScaleBase> OVTrialTimeScale::timeScale() { return timeScale_.lock(); }
