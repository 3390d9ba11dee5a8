// HBTimeScaleTier: grouped unit, style and cluster size changes, styles per unit, flags,
// calendar arithmetic and labels.
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScale.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyleValueType.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitValueType.h"
#include "HBFoundation/ValueTypes/HBBoolValueType.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <algorithm>

HB_IMPLEMENT_CLASS(HBTimeScaleTier, HBTimeScaleTierBase) {
  HB_CLASS_METHOD(b, "automaticallyNotifiesObserversOfUnit", HBTimeScaleTier, automaticallyNotifiesObserversOfUnit);
  HB_CLASS_METHOD(b, "automaticallyNotifiesObserversOfStyle", HBTimeScaleTier, automaticallyNotifiesObserversOfStyle);
  HB_CLASS_METHOD(b, "automaticallyNotifiesObserversOfClusterSize", HBTimeScaleTier,
                  automaticallyNotifiesObserversOfClusterSize);
  HB_CLASS_METHOD(b, "styleValueType", HBTimeScaleTier, styleValueType);
  HB_CLASS_METHOD(b, "isUnitLockedValueType", HBTimeScaleTier, isUnitLockedValueType);
  HB_CLASS_METHOD(b, "showsCurrentUnitValueType", HBTimeScaleTier, showsCurrentUnitValueType);
  HB_METHOD(b, "unitValueType", HBTimeScaleTier, unitValueType);
  HB_METHOD(b, "showsCurrentUnit", HBTimeScaleTier, showsCurrentUnit);
  HB_METHOD(b, "setShowsCurrentUnit:", HBTimeScaleTier, setShowsCurrentUnit);
  HB_METHOD(b, "isSelected", HBTimeScaleTier, isSelected);
}

Ref<HBValueType> HBTimeScaleTier::ClassMethods::styleValueType() {
  return meta<HBTimeScaleUnitStyleValueType>().valueType();
}

Ref<HBValueType> HBTimeScaleTier::ClassMethods::isUnitLockedValueType() { return meta<HBBoolValueType>().valueType(); }

Ref<HBValueType> HBTimeScaleTier::ClassMethods::showsCurrentUnitValueType() {
  return meta<HBBoolValueType>().valueType();
}

Ref<HBTimeScaleTier> HBTimeScaleTier::initWithTimeScale(HBTimeScale* timeScale) {
  if (!super::initWithTimeScaleBase(timeScale)) return nullptr;
  return this;
}

Ref<HBTimeScale> HBTimeScaleTier::timeScale() const { return HBTimeScaleTierBase::timeScale().as<HBTimeScale>(); }

// MARK: Inspector

Ref<HBValueType> HBTimeScaleTier::unitValueType() const {
  const Ref<HBTimeScale> owner = timeScale();
  return owner ? Ref<HBValueType>(owner->parameters()->unitValueType()) : nullptr;
}

int64_t HBTimeScaleTier::presentationModeForUnitDescription(QString*) const {
  const Ref<HBTimeScale> owner = timeScale();
  return owner && owner->givenTotalWidth() ? 0 : 1;
}

int64_t HBTimeScaleTier::presentationModeForIsUnitLockedDescription(QString*) const {
  const Ref<HBTimeScale> owner = timeScale();
  return owner && owner->givenTotalWidth() ? 2 : 1;
}

// MARK: Unit, style and cluster size

void HBTimeScaleTier::setupWithUnitStyle(const Ref<HBTimeScaleUnit>& unit, const Ref<HBTimeScaleUnitStyle>& style) {
  if (style) setStyleForUnit(style, unit);
  HBTimeScaleTierBase::setUnit(unit);
}

void HBTimeScaleTier::setUnit(const Ref<HBTimeScaleUnit>& unit) {
  if (unit == unit_) return;
  const Ref<HBTimeScale> owner = timeScale();
  if (!owner) {
    super::setUnit(unit);
    return;
  }
  owner->groupLayoutWithOptionsChanges(HBTimeScaleLayoutValidateClusterSizes, [&] {
    owner->prepareForChangeIncludingTiers(true);
    addPendingDidChangeNotification(kPendingUnit);
    super::setUnit(unit);
    flush();
    didChangeLabels();
    if (unit) setClusterSize(unit->defaultClusterSize());
  });
}

void HBTimeScaleTier::setStyle(const Ref<HBTimeScaleUnitStyle>& style) {
  if (style == style_) return;
  const Ref<HBTimeScale> owner = timeScale();
  if (!owner) {
    super::setStyle(style);
    return;
  }
  owner->groupLayoutWithOptionsChanges(0, [&] {
    addPendingDidChangeNotification(kPendingStyle);
    super::setStyle(style);
    if (unit_ && style) setStyleForUnit(style, unit_);
    didChangeLabels();
  });
}

void HBTimeScaleTier::setClusterSize(int64_t clusterSize) {
  if (clusterSize == clusterSize_) return;
  const Ref<HBTimeScale> owner = timeScale();
  if (!owner) {
    super::setClusterSize(clusterSize);
    return;
  }
  owner->groupLayoutWithOptionsChanges(0, [&] {
    owner->prepareForChangeIncludingTiers(true);
    addPendingDidChangeNotification(kPendingClusterSize);
    super::setClusterSize(clusterSize);
    didChangeLabels();
    flush();
  });
}

void HBTimeScaleTier::setIsUnitLocked(bool locked) {
  if (locked == isUnitLocked_) return;
  isUnitLocked_ = locked;
  const Ref<HBTimeScale> owner = timeScale();
  if (!owner) return;
  owner->didChangeSettings();
  if (!locked && owner->canCalculateLayout()) {
    owner->updateLayoutWithOptions(HBTimeScaleLayoutValidateClusterSizes | HBTimeScaleLayoutAllowCoarserUnits |
                                   HBTimeScaleLayoutAllowFinerUnits);
  }
}

void HBTimeScaleTier::addPendingDidChangeNotification(uint32_t mark) {
  if (pendingDidChangeNotifications_ & mark) return;
  pendingDidChangeNotifications_ |= mark;
  switch (mark) {
    case kPendingUnit: willChangeValueForKey(u"unit"_qs); break;
    case kPendingStyle: willChangeValueForKey(u"style"_qs); break;
    case kPendingClusterSize: willChangeValueForKey(u"clusterSize"_qs); break;
    default: break;
  }
}

void HBTimeScaleTier::sendPendingDidChangeNotifications() {
  const uint32_t marks = pendingDidChangeNotifications_;
  if (marks == 0) return;
  pendingDidChangeNotifications_ = 0;
  if (marks & kPendingUnit) didChangeValueForKey(u"unit"_qs);
  if (marks & kPendingStyle) didChangeValueForKey(u"style"_qs);
  if (marks & kPendingClusterSize) didChangeValueForKey(u"clusterSize"_qs);
  if (marks & (kPendingUnit | kPendingClusterSize)) {
    if (const Ref<HBTimeScale> owner = timeScale()) owner->didChangeCellDurationOfTier(this);
  }
}

Ref<HBTimeScaleUnitStyle> HBTimeScaleTier::styleForUnit(const Ref<HBTimeScaleUnit>& unit) {
  if (!unit) return nullptr;
  for (const auto& [recordedUnit, style] : styleForUnit_) {
    if (recordedUnit == unit) return style;
  }
  const Ref<HBTimeScale> owner = timeScale();
  const uint64_t count = owner ? owner->HBTimeScaleBase::tiers()->count() : 1;
  const uint64_t i = index();
  return unit->defaultStyleForTierIndexTierCount(i == uint64_t(NSNotFound) ? 0 : i, std::max<uint64_t>(count, 1));
}

void HBTimeScaleTier::setStyleForUnit(const Ref<HBTimeScaleUnitStyle>& style, const Ref<HBTimeScaleUnit>& unit) {
  if (!unit) return;
  auto found = std::find_if(styleForUnit_.begin(), styleForUnit_.end(),
                            [&](const auto& entry) { return entry.first == unit; });
  if (style) {
    if (found != styleForUnit_.end()) {
      found->second = style;
    } else {
      styleForUnit_.emplace_back(unit, style);
    }
    if (unit == unit_) setStyle(style);
  } else {
    if (found != styleForUnit_.end()) styleForUnit_.erase(found);
    if (unit == unit_) setStyle(styleForUnit(unit));  // the default for the tier's position
  }
}

Ref<HBTimeScaleUnit> HBTimeScaleTier::coarsestAutomaticUnit() {
  const Ref<HBTimeScale> owner = timeScale();
  if (!owner) return nullptr;
  const Ref<NSArray> units = owner->parameters()->units();
  const int64_t at = int64_t(units->count()) + int64_t(index()) - int64_t(owner->HBTimeScaleBase::tiers()->count());
  return units->objectAtIndex(uint64_t(std::clamp<int64_t>(at, 0, int64_t(units->count()) - 1)))
      .as<HBTimeScaleUnit>();
}

// MARK: Flags

void HBTimeScaleTier::setShowsCurrentUnit(bool shows) {
  if (shows == showsCurrentUnit_) return;
  {
    HB_KVO_SCOPE("showsCurrentUnit");
    showsCurrentUnit_ = shows;
  }
  if (const Ref<HBTimeScale> owner = timeScale()) owner->didChangeSettings();
}

void HBTimeScaleTier::setIsSelectedAnimate(bool selected, bool) {
  if (selected == isSelected_) return;
  const Ref<HBTimeScale> owner = timeScale();
  if (owner) owner->willChangeValueForKey(u"selection"_qs);
  isSelected_ = selected;
  if (owner) owner->didChangeValueForKey(u"selection"_qs);
}

// MARK: Calendar arithmetic

Ref<NSCalendar> HBTimeScaleTier::calendar() const {
  const Ref<HBTimeScale> owner = timeScale();
  return owner && owner->locality() ? owner->locality()->calendar() : nullptr;
}

Ref<NSDate> HBTimeScaleTier::startOfUnitContainingDate(const Ref<NSDate>& date) {
  return unit_ ? unit_->dateByRoundingDateWithClusterSizeUsingCalendarRoundingDirection(
                     date, clusterSize_, calendar(), HBTimeScaleRoundingDirectionDown)
               : nullptr;
}

Ref<NSDate> HBTimeScaleTier::endOfUnitContainingDate(const Ref<NSDate>& date) {
  return unit_ ? unit_->dateByRoundingDateWithClusterSizeUsingCalendarRoundingDirection(
                     date, clusterSize_, calendar(), HBTimeScaleRoundingDirectionUp)
               : nullptr;
}

Ref<NSDate> HBTimeScaleTier::dateByAddingToDate(int64_t count, const Ref<NSDate>& date) {
  return unit_ ? unit_->dateByAddingToDateUsingCalendar(count, date, calendar()) : nullptr;
}

double HBTimeScaleTier::visibleClusterExtent() {
  const Ref<HBTimeScale> owner = timeScale();
  return owner && unit_ ? owner->regularVisibleSecondsPerUnit(unit_) * double(clusterSize_) : 0;
}

double HBTimeScaleTier::pointsPerUnit() {
  const Ref<HBTimeScale> owner = timeScale();
  return owner && unit_ ? owner->regularVisibleSecondsPerUnit(unit_) * owner->pointsPerSecond() : 0;
}

double HBTimeScaleTier::horizontalPadding() {
  const Ref<HBTimeScale> owner = timeScale();
  return owner ? owner->horizontalPadding() : 0;
}

// MARK: Labels

void HBTimeScaleTier::didChangeTimeRange() {
  if (formatterIsValid_ && formatter_ && formatter_->dependsOnDates()) {
    formatterIsValid_ = false;
    didChangeLabels();
  }
}

QString HBTimeScaleTier::labelForUnitWithStartDate(const Ref<NSDate>& date) {
  const Ref<HBDateDisplayFormatter> labelFormatter = formatter();
  if (!labelFormatter || !date) return QString();
  // Half a second in keeps the label off the boundary (rounding of calendar fields).
  const double nudge = std::min(0.5, unit_ ? unit_->secondsPerUnit() * 0.5 : 0.5);
  return labelFormatter->stringFromDate(date->dateByAddingTimeInterval(nudge));
}

QString HBTimeScaleTier::standaloneStringFromDate(const Ref<NSDate>& date) {
  if (!unit_ || !style_) return u""_qs;
  const Ref<HBDateDisplayFormatter> labelFormatter = formatter();
  if (!labelFormatter) return u""_qs;
  const Ref<HBTimeScaleUnitStyle> standalone = unit_->standaloneStyleForTierStyle(style_);
  if (standalone && standalone != style_) {
    const Ref<HBDateDisplayFormatter> copy = labelFormatter->copy().as<HBDateDisplayFormatter>();
    copy->setDateFormat(standalone->format());
    return copy->stringFromDate(date);
  }
  return labelFormatter->stringFromDate(date);
}

// MARK: Cell widths

double HBTimeScaleTier::minimalScaleForFlavor(int32_t flavor) {
  const Ref<HBTimeScale> owner = timeScale();
  if (!owner || !unit_) return 0;
  return cellWidthForFlavor(flavor) /
         (owner->scaleFactor() * owner->regularVisibleSecondsPerUnit(unit_) * double(clusterSize_));
}

// MARK: Animation

void HBTimeScaleTier::copyToAnimationReferenceTier(const Ref<HBTimeScaleTier>& tier) {
  tier->unit_ = unit_;
  tier->style_ = style_;
  tier->cellWidthForLabels_ = cellWidthForLabels_;
  tier->delegateCellWidth_ = delegateCellWidth_;
  tier->delegateCellWidthIsMinimum_ = delegateCellWidthIsMinimum_;
  tier->clusterSize_ = clusterSize_;
  tier->isSelected_ = isSelected_;
}
