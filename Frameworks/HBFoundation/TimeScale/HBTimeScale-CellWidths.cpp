// HBTimeScale(CellWidths): the cell widths that labels and the delegate ask for, and their
// invalidation.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleTierBase.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/OVTrialTimeScale.h"

#include <algorithm>

double HBTimeScale::widthFromMaximumWidthStringsForTier(const Ref<NSArray>& strings,
                                                        const Ref<HBTimeScaleTierBase>& tier) {
  const ProtoRef<HBTimeScaleDelegate> delegate = this->delegate();
  if (delegate && delegate.object()->respondsToSelector(HB_SEL("timeScale:widthFromMaximumWidthStrings:forTier:"))) {
    // A trial tier measures for its real tier: the delegate knows only those.
    return delegate->timeScaleWidthFromMaximumWidthStringsForTier(this, strings, tier ? tier->tier() : nullptr);
  }
  return fallbackWidthFromMaximumWidthStrings(strings);
}

// Each element is the fixed text of a label or a list of alternatives, of which the widest counts.
double HBTimeScale::fallbackWidthFromMaximumWidthStrings(const Ref<NSArray>& strings) {
  const auto widthOf = [this](const Id& object) {
    const Ref<NSString> string = object.as<NSString>();
    return string ? double(string->length()) * labelCharacterWidthHint_ : 0.0;
  };
  double width = 0;
  for (uint64_t i = 0, n = NS::count(strings); i < n; ++i) {
    const Id element = strings->objectAtIndex(i);
    double widest = 0;
    if (const Ref<NSArray> alternatives = element.as<NSArray>()) {
      for (const Id& alternative : *alternatives) widest = std::max(widest, widthOf(alternative));
    } else {
      widest = widthOf(element);
    }
    width += widest;
  }
  return width;
}

void HBTimeScale::invalidateWidthFromMaximumWidthStringsForTier(const Ref<HBTimeScaleTierBase>& tier) {
  groupLayoutWithOptionsChanges(
      HBTimeScaleLayoutKeepScaleRatioWhenMinimumGrows | HBTimeScaleLayoutKeepScaleRatioWhenMinimumShrinks, [&] {
        if (tier) {
          tier->invalidateCellWidthForLabels();
        } else {
          const Ref<NSArray> tiers = HBTimeScaleBase::tiers();
          for (uint64_t i = 0, n = tiers->count(); i < n; ++i) {
            tiers->objectAtIndex(i).as<HBTimeScaleTierBase>()->invalidateCellWidthForLabels();
          }
        }
        invalidateClusterConfigurations();
      });
}

double HBTimeScale::delegateSuggestionForCellWidthWithUnitIsMinimum(const Ref<HBTimeScaleUnit>& unit, bool* isMinimum) {
  const ProtoRef<HBTimeScaleDelegate> delegate = this->delegate();
  if (unit && delegate &&
      delegate.object()->respondsToSelector(HB_SEL("timeScale:suggestedCellWidthForDurationLimit:isMinimum:"))) {
    bool minimum = false;
    const double durationLimit = unit->secondsPerUnit() * double(unit->maximalClusterSize());
    const double width = delegate->timeScaleSuggestedCellWidthForDurationLimitIsMinimum(this, durationLimit, &minimum);
    if (isMinimum) *isMinimum = minimum;
    return width;
  }
  if (isMinimum) *isMinimum = false;
  return 0;
}

void HBTimeScale::invalidateSuggestedCellWidth() {
  groupLayoutWithOptionsChanges(HBTimeScaleLayoutValidateClusterSizes, [&] {
    super::invalidateSuggestedCellWidth();
    if (configurationForFinerUnit_) configurationForFinerUnit_->invalidateSuggestedCellWidth();
  });
}
