// HBTimeScale: the tier list, selection, label formatters and the saved tier settings.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleTierSettings.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint64_t kMaximumTierCount = 4;  // the room of the cluster configurations

}  // namespace

// MARK: Tier list

Ref<HBTimeScaleTier> HBTimeScale::tierAtIndex(uint64_t index) {
  return mutableTiers()->objectAtIndex(index).as<HBTimeScaleTier>();
}

Ref<NSArray> HBTimeScale::tiers() {
  if (mutableTiers()->count() == 0) createStandardTiers();
  return mutableTiers();
}

Ref<HBTimeScaleTier> HBTimeScale::primaryTier() {
  if (mutableTiers()->count() == 0) requestTimeRange();
  return mutableTiers()->firstObject().as<HBTimeScaleTier>();
}

Ref<HBTimeScaleUnit> HBTimeScale::primaryUnit() {
  const Ref<HBTimeScaleTier> tier = primaryTier();
  return tier ? tier->unit() : nullptr;
}

Ref<HBTimeScaleTier> HBTimeScale::newTimeScaleTier() { return HBTimeScaleTier::alloc()->initWithTimeScale(this); }

void HBTimeScale::createStandardTiers() {
  groupLayoutWithOptionsChanges(HBTimeScaleLayoutValidateClusterSizes, [&] {
    if (mutableTiers()->count() > 0) {
      prepareForChangeIncludingTiers(true);
      addPendingChangeNotification(4);
      willChangeTiers();
      mutableTiers()->removeAllObjects();
      layoutUpdateTierWithChangedUnit_ = nullptr;
    }
    for (const Id& unit : *parameters()->unitsForStandardTiers()) {
      if (mutableTiers()->count() >= kMaximumTierCount) break;
      addTierWithUnitStyle(unit.as<HBTimeScaleUnit>(), nullptr);
    }
  });
}

Ref<HBTimeScaleTier> HBTimeScale::addTierWithUnitStyleAtIndex(const Ref<HBTimeScaleUnit>& unit,
                                                              const Ref<HBTimeScaleUnitStyle>& style, uint64_t index) {
  // A fifth tier is refused: the cluster configurations have room for four.
  if (mutableTiers()->count() >= kMaximumTierCount) return nullptr;
  const Ref<HBTimeScaleTier> tier = newTimeScaleTier();
  groupLayoutWithOptionsChanges(HBTimeScaleLayoutValidateClusterSizes, [&] {
    prepareForChangeIncludingTiers(true);
    addPendingChangeNotification(4);
    willChangeTiers();
    const Ref<HBTimeScaleTier> previousFirst = mutableTiers()->firstObject().as<HBTimeScaleTier>();
    mutableTiers()->insertObjectAtIndex(tier, index);
    tier->setupWithUnitStyle(unit, style);
    if (index == 0) {
      if (previousFirst) previousFirst->invalidateDelegateCellWidth();
      tier->invalidateDelegateCellWidth();
    }
    didChangeSettings();
  });
  return tier;
}

Ref<HBTimeScaleTier> HBTimeScale::addTierWithUnitStyle(const Ref<HBTimeScaleUnit>& unit,
                                                       const Ref<HBTimeScaleUnitStyle>& style) {
  return addTierWithUnitStyleAtIndex(unit, style, mutableTiers()->count());
}

Ref<HBTimeScaleTier> HBTimeScale::newTier() {
  const Ref<HBTimeScaleTier> last = mutableTiers()->lastObject().as<HBTimeScaleTier>();
  const Ref<HBTimeScaleUnit> unit =
      last ? parameters()->oneUnitCoarserThanUnit(last->unit()) : parameters()->finestUnit();
  return addTierWithUnitStyle(unit, nullptr);
}

void HBTimeScale::removeTier(const Ref<HBTimeScaleTier>& tier) {
  const uint64_t index = mutableTiers()->indexOfObjectIdenticalTo(tier);
  if (index >= mutableTiers()->count()) return;
  groupLayoutWithOptionsChanges(HBTimeScaleLayoutValidateClusterSizes, [&] {
    prepareForChangeIncludingTiers(true);
    addPendingChangeNotification(4);
    willChangeTiers();
    mutableTiers()->removeObjectAtIndex(index);
    if (layoutUpdateTierWithChangedUnit_ == tier) layoutUpdateTierWithChangedUnit_ = nullptr;
    if (index == 0) {
      tier->invalidateDelegateCellWidth();
      if (const Ref<HBTimeScaleTier> first = mutableTiers()->firstObject().as<HBTimeScaleTier>()) {
        first->invalidateDelegateCellWidth();
      }
    }
    didChangeSettings();
  });
}

bool HBTimeScale::mayAddATier() { return tiers()->count() < kMaximumTierCount; }

bool HBTimeScale::mayRemoveATier() { return tiers()->count() > 1; }

bool HBTimeScale::areTierUnitsDense() {
  const Ref<NSArray> tiers = mutableTiers();
  for (uint64_t i = 1, n = tiers->count(); i < n; ++i) {
    const Ref<HBTimeScaleUnit> previous = tierAtIndex(i - 1)->unit();
    const Ref<HBTimeScaleUnit> unit = tierAtIndex(i)->unit();
    if (unit != previous && unit != parameters()->oneUnitCoarserThanUnit(previous)) return false;
  }
  return true;
}

void HBTimeScale::willChangeTiers() {
  invalidateClusterConfigurations();
  const ProtoRef<HBTimeScaleMappingDelegate> mappingDelegate = this->mappingDelegate();
  if (mappingDelegate && mappingDelegate.object()->respondsToSelector(HB_SEL("willChangeTiersOfTimeScale:"))) {
    mappingDelegate->willChangeTiersOfTimeScale(this);
  }
}

void HBTimeScale::didChangeCellDurationOfTier(const Ref<HBTimeScaleTierBase>& tier) {
  if (mutableTiers()->count() > 0 && mutableTiers()->objectAtIndex(0).get() == tier.get()) {
    didChangeCellDurationOfPrimaryTier();
  }
}

void HBTimeScale::didChangeCellDurationOfPrimaryTier() {
  const ProtoRef<HBTimeScaleDelegate> delegate = this->delegate();
  if (delegate && delegate.object()->respondsToSelector(HB_SEL("didChangeCellDurationOfPrimaryTierOfTimeScale:"))) {
    delegate->didChangeCellDurationOfPrimaryTierOfTimeScale(this);
  }
}

Ref<NSArray> HBTimeScale::selection() {
  std::vector<Id> selected;
  for (const Id& tier : *mutableTiers()) {
    if (tier.as<HBTimeScaleTier>()->isSelected()) selected.push_back(tier);
  }
  return NSArray::arrayWithVector(std::move(selected));
}

void HBTimeScale::setSelectionToTiersAnimate(const Ref<NSArray>& tiers, bool animate) {
  for (const Id& tier : *mutableTiers()) {
    tier.as<HBTimeScaleTier>()->setIsSelectedAnimate(tiers && tiers->containsObjectIdenticalTo(tier), animate);
  }
}

Ref<HBDateDisplayFormatter> HBTimeScale::preparedFormatterWithUnitStyleClusterSize(
    const Ref<HBDateDisplayFormatter>& formatter, const Ref<HBTimeScaleUnit>& unit,
    const Ref<HBTimeScaleUnitStyle>& style, int64_t clusterSize) {
  Ref<HBDateDisplayFormatter> prepared = formatter;
  const Ref<HBLocality> locality = this->locality() ? this->locality() : HBLocality::alloc()->init();
  if (!prepared) {
    prepared = HBDateDisplayFormatter::alloc()->initWithLocality(locality);
    // The formatter holds its localizing context weakly; the bundle keeps its localizers.
    prepared->setLocalizingContext(NSBundle::bundleForClass(HBTimeScale::classObject())->localizerForLanguage(locality->language()));
    prepared->setLocalizationPrefix(u"timescale."_qs);
  }
  prepared->setDateFormat(style ? style->format() : QString());
  const Ref<NSCalendar> calendar = locality->calendar();
  prepared->setStartDate(unit->dateByRoundingDateWithClusterSizeUsingCalendarRoundingDirection(
      startDate(), 1, calendar, HBTimeScaleRoundingDirectionDown));
  const Ref<NSDate> end = unit->dateByRoundingDateWithClusterSizeUsingCalendarRoundingDirection(
      endDate(), 1, calendar, HBTimeScaleRoundingDirectionUp);
  prepared->setEndDate(end ? end->dateByAddingTimeInterval(unit->secondsPerUnit() * double(1 - clusterSize)) : end);
  return prepared;
}

// MARK: Settings

void HBTimeScale::setShowsCurrentTime(bool showsCurrentTime) {
  if (showsCurrentTime == showsCurrentTime_) return;
  {
    HB_KVO_SCOPE("showsCurrentTime");
    showsCurrentTime_ = showsCurrentTime;
  }
  didChangeSettings();
}

void HBTimeScale::didChangeSettings() {
  if (inLayoutUpdate()) {
    layoutUpdateChangesSettings_ = true;
  } else {
    settingsChanged();
  }
}

void HBTimeScale::settingsChanged() {
  const ProtoRef<HBTimeScaleDelegate> delegate = this->delegate();
  if (delegate && delegate.object()->respondsToSelector(HB_SEL("changedSettingsOfTimeScale:"))) {
    delegate->changedSettingsOfTimeScale(this);
  }
}

void HBTimeScale::setLocality(const Ref<HBLocality>& locality) {
  groupLayoutWithOptionsChanges(0x37, [&] {
    layoutUpdateChangesTierContents();
    prepareForChangeIncludingTiers(false);
    super::setLocality(locality);
    configurationForFinerUnit_ = nullptr;
  });
}

Ref<NSArray> HBTimeScale::timeScaleTierSettings() {
  std::vector<Id> all;
  const bool hasGivenWidth = givenTotalWidth_ != nullptr;
  for (const Id& object : *tiers()) {
    const Ref<HBTimeScaleTier> tier = object.as<HBTimeScaleTier>();
    const Ref<HBTimeScaleTierSettings> settings = HBTimeScaleTierSettings::alloc()->init();
    settings->setShowsCurrentUnit(NSNumber::numberWithBool(tier->showsCurrentUnit()));
    if (!hasGivenWidth) {
      // With a given total width the units and cluster sizes follow from the width.
      settings->setDurationUnit(NSNumber::numberWithInt(tier->unit()->durationUnit()));
      settings->setIsUnitLocked(NSNumber::numberWithBool(tier->isUnitLocked()));
      settings->setClusterSize(NSNumber::numberWithInteger(tier->clusterSize()));
    }
    for (const Id& unitObject : *parameters()->units()) {
      const Ref<HBTimeScaleUnit> unit = unitObject.as<HBTimeScaleUnit>();
      if (const Ref<HBTimeScaleUnitStyle> style = tier->styleForUnit(unit)) {
        settings->setStyleIdentifierForDurationUnit(style->identifier(), NSNumber::numberWithInt(unit->durationUnit()));
      }
    }
    settings->makeImmutable();
    all.push_back(settings);
  }
  return NSArray::arrayWithVector(std::move(all));
}

void HBTimeScale::applyTimeScaleTierSettings(const Ref<NSArray>& settingsList) {
  groupLayoutWithOptionsChanges(HBTimeScaleLayoutValidateClusterSizes, [&] {
    // Settings beyond the fourth tier are dropped: a time scale holds at most four tiers.
    const uint64_t settingsCount = std::min<uint64_t>(settingsList ? settingsList->count() : 0, kMaximumTierCount);
    while (mutableTiers()->count() > settingsCount) {
      removeTier(tierAtIndex(mutableTiers()->count() - 1));
    }
    const uint64_t existing = std::min<uint64_t>(mutableTiers()->count(), settingsCount);
    const bool hasGivenWidth = givenTotalWidth_ != nullptr;
    for (uint64_t i = 0; i < settingsCount; ++i) {
      const Ref<HBTimeScaleTierSettings> settings = settingsList->objectAtIndex(i).as<HBTimeScaleTierSettings>();
      Ref<HBTimeScaleTier> tier;
      if (!hasGivenWidth) {
        const Ref<NSNumber> durationUnit = settings->durationUnit();
        const Ref<HBTimeScaleUnit> unit = durationUnit ? parameters()->unitForDurationUnit(durationUnit->intValue()) : nullptr;
        if (i < existing) {
          tier = tierAtIndex(i);
          if (unit) tier->setUnit(unit);
        } else {
          tier = unit ? addTierWithUnitStyle(unit, nullptr) : newTier();
        }
      } else {
        tier = i < existing ? tierAtIndex(i) : newTier();
      }
      if (!tier) continue;
      for (const Id& unitObject : *parameters()->units()) {
        const Ref<HBTimeScaleUnit> unit = unitObject.as<HBTimeScaleUnit>();
        const QString identifier =
            settings->styleIdentifierForDurationUnit(NSNumber::numberWithInt(unit->durationUnit()));
        if (identifier.isNull()) continue;
        Ref<HBTimeScaleUnitStyle> style = unit->styleWithIdentifier(identifier);
        if (!style) style = unit->defaultStyleForTierIndexTierCount(i, mutableTiers()->count());
        tier->setStyleForUnit(style, unit);
      }
      if (const Ref<NSNumber> shows = settings->showsCurrentUnit()) tier->setShowsCurrentUnit(shows->boolValue());
      if (const Ref<NSNumber> locked = settings->isUnitLocked()) tier->setIsUnitLocked(locked->boolValue());
      if (const Ref<NSNumber> size = settings->clusterSize()) tier->setClusterSize(size->integerValue());
    }
  });
}
