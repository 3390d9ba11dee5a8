// HBTimeScale(Layout): grouped layout updates, the processing at their end and the change
// notifications they collect.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"

namespace {

Ref<HBTimeScaleTier> tierIn(const Ref<NSArray>& tiers, uint64_t index) {
  return tiers->objectAtIndex(index).as<HBTimeScaleTier>();
}

// Restores the order of the tier units after the unit of `changed` changed: the tiers after
// it are raised to at least its unit, the tiers before it lowered to at most its unit, each
// walk carrying the unit of the last tier it passed.
void repairUnitsAround(const Ref<NSArray>& tiers, const Ref<HBTimeScaleTier>& changed) {
  const uint64_t count = tiers->count();
  const uint64_t index = tiers->indexOfObjectIdenticalTo(changed);
  if (index >= count) return;  // removed during the update
  Ref<HBTimeScaleUnit> unit = changed->unit();
  for (uint64_t i = index + 1; i < count; ++i) {
    const Ref<HBTimeScaleTier> tier = tierIn(tiers, i);
    if (tier->unit()->compare(unit) == NSOrderedAscending) {
      tier->setUnit(unit);
    } else {
      unit = tier->unit();
    }
  }
  unit = changed->unit();
  for (uint64_t i = index; i-- > 0;) {
    const Ref<HBTimeScaleTier> tier = tierIn(tiers, i);
    if (tier->unit()->compare(unit) == NSOrderedDescending) {
      tier->setUnit(unit);
    } else {
      unit = tier->unit();
    }
  }
}

// Without a given total width: a scale of 0 becomes the initial scale, the ensure options
// raise the scale to their minimum, and the scale ends within the strict minimum and the
// maximum whatever the options.
void keepScaleWithinLimits(HBTimeScale& timeScale, uint32_t options) {
  if (timeScale.directScale() == 0) {
    options |= HBTimeScaleLayoutEnsurePreferredMinimalScale | HBTimeScaleLayoutValidateClusterSizes;
  }
  if (options & (HBTimeScaleLayoutEnsureStrictMinimalScale | HBTimeScaleLayoutEnsurePreferredMinimalScale)) {
    const double minimum = timeScale.minimalScaleForFlavor(
        (options & HBTimeScaleLayoutEnsurePreferredMinimalScale) ? HBTimeScaleFlavorPreferred : HBTimeScaleFlavorStrict);
    if (timeScale.directScale() == 0) {
      timeScale.setScale(timeScale.initialScaleWithMinimum(minimum));
    } else if (minimum > timeScale.directScale()) {
      timeScale.setScale(minimum);
    }
  }
  if (options & HBTimeScaleLayoutValidateClusterSizes) timeScale.validateClusterSizes();
  const double strictMinimum = timeScale.minimalScaleForFlavor(HBTimeScaleFlavorStrict);
  double maximum = 0;
  if (strictMinimum > timeScale.directScale()) {
    timeScale.setScale(strictMinimum);
  } else if (timeScale.getMaximumScale(&maximum) && timeScale.directScale() > maximum) {
    timeScale.setScale(maximum);
  }
}

}  // namespace

// MARK: Grouping

void HBTimeScale::groupLayoutWithOptionsChanges(uint32_t options, HB::FunctionRef<void()> changes) {
  beginLayoutUpdateWithOptions(options);
  changes();
  endLayoutUpdate();
}

void HBTimeScale::beginLayoutUpdateWithOptions(uint32_t options) {
  if (layoutUpdateLevel_++ == 0) {
    layoutUpdateOptions_ = options;
    layoutUpdateOldMinimalScale_ = isFullyOperational() ? minimalScaleForFlavor(HBTimeScaleFlavorPreferred) : 0;
  } else {
    layoutUpdateOptions_ |= options;
  }
  const uint32_t keepRatio =
      HBTimeScaleLayoutKeepScaleRatioWhenMinimumGrows | HBTimeScaleLayoutKeepScaleRatioWhenMinimumShrinks;
  if ((options & keepRatio) && directScale() > 0 && layoutUpdateOldMinimalScale_ > 0 && layoutUpdateScaleRatio_ == 0) {
    layoutUpdateScaleRatio_ = std::max(1.0, directScale() / layoutUpdateOldMinimalScale_);
  }
}

void HBTimeScale::endLayoutUpdate() {
  if (layoutUpdateLevel_ != 1) {
    if (layoutUpdateLevel_ > 0) --layoutUpdateLevel_;
    return;
  }
  // The level stays 1 through the rounds, so whatever the processing and the observers of
  // the notifications change joins this update; options they bring start another round.
  for (;;) {
    const uint32_t options = layoutUpdateOptions_;
    layoutUpdateOptions_ = 0;

    if (const Ref<HBTimeScaleTier> changed = layoutUpdateTierWithChangedUnit_) {
      // Remembered until the repair is done, so the units it sets are not taken for the change.
      repairUnitsAround(HBTimeScaleBase::tiers(), changed);
      layoutUpdateTierWithChangedUnit_ = nullptr;
    }

    if (startDate_ && canCalculateLayout()) {
      if (givenTotalWidth_) {
        double startMargin = 0, endMargin = 0;
        const bool fitted =
            updateLayoutForTotalWidthWithStartDateEndDateIncludeExtraMarginsOutStartMarginOutEndMarginGivenMarginsCalculator(
                givenTotalWidth_->doubleValue(), startDate_, endDate_, true, &startMargin, &endMargin,
                [this](double& givenStartMargin, double& givenEndMargin) {
                  doUpdateGivenMargins();
                  givenStartMargin = givenStartMargin_;
                  givenEndMargin = givenEndMargin_;
                });
        if (fitted) {
          marginsAreValid_ = true;
          setStartMarginEndMargin(startMargin, endMargin);
        } else {
          doEnsureValidMargins();
        }
      } else {
        if (layoutUpdateScaleRatio_ != 0) {
          const double minimum = minimalScaleForFlavor(HBTimeScaleFlavorPreferred);
          if (((options & HBTimeScaleLayoutKeepScaleRatioWhenMinimumGrows) && minimum >= layoutUpdateOldMinimalScale_) ||
              ((options & HBTimeScaleLayoutKeepScaleRatioWhenMinimumShrinks) && minimum <= layoutUpdateOldMinimalScale_)) {
            setScale(layoutUpdateScaleRatio_ * minimum);
          }
          layoutUpdateScaleRatio_ = 0;
        }
        keepScaleWithinLimits(*this, options);
      }
    }

    const Ref<NSArray> tiers = HBTimeScaleBase::tiers()->copy().as<NSArray>();
    for (uint64_t i = 0, n = tiers->count(); i < n; ++i) tierIn(tiers, i)->sendPendingDidChangeNotifications();
    sendPendingChangeNotifications();

    if (layoutUpdateOptions_ == 0 || givenTotalWidth_) break;
  }
  layoutUpdateScaleRatio_ = 0;  // a ratio recorded for a given total width must not outlive the update
  if (layoutUpdateChangesSettings_) {
    layoutUpdateChangesSettings_ = false;
    settingsChanged();
  }
  layoutUpdateLevel_ = 0;
}

void HBTimeScale::layoutUpdateChangesTierContents() { addPendingChangeNotification(1); }

void HBTimeScale::addPendingChangeNotification(int32_t mark) {
  if (layoutUpdatePendingChangeNotifications_ & mark) return;
  layoutUpdatePendingChangeNotifications_ |= mark;
  switch (mark) {
    case 1: willChangeTierContents(); break;
    case 2: willChangeValueForKey(u"pointsPerSecond"_qs); break;
    case 4: willChangeValueForKey(u"tiers"_qs); break;
    default: break;
  }
}

void HBTimeScale::willChangeUnitOfTier(const Id& tier) {
  super::willChangeUnitOfTier(tier);
  configurationForFinerUnit_ = nullptr;
  willChangeTiers();
  layoutUpdateChangesSettings_ = true;
  if (!layoutUpdateTierWithChangedUnit_) layoutUpdateTierWithChangedUnit_ = tier.as<HBTimeScaleTier>();
}

void HBTimeScale::willChangeStyleOfTier(const Id& tier) {
  super::willChangeStyleOfTier(tier);
  layoutUpdateChangesSettings_ = true;
}

// The base does nothing here; a real time scale's cluster configurations depend on the
// cluster sizes through the mapping delegate, which also hears of the change.
void HBTimeScale::willChangeClusterSizeOfTier(const Id&) { willChangeTiers(); }

void HBTimeScale::sendPendingChangeNotifications() {
  const int32_t marks = layoutUpdatePendingChangeNotifications_;
  layoutUpdatePendingChangeNotifications_ = 0;
  if (marks & 1) didChangeTierContents();
  if (marks & 2) didChangeValueForKey(u"pointsPerSecond"_qs);
  if (marks & 4) didChangeValueForKey(u"tiers"_qs);
}
