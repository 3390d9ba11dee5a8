// HBTimeScaleTierBase: unit, style, cluster size, label formatter and cell widths of a tier.
#include "HBFoundation/TimeScale/HBTimeScaleTierBase.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScale.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"

#include <algorithm>
#include <mutex>

HB_IMPLEMENT_CLASS(HBTimeScaleTierBase, NSObject) {
  b.adopts(HBTimeScaleBaseTier::protocolObject());
  HB_METHOD(b, "timeScale", HBTimeScaleTierBase, timeScale);
  HB_METHOD(b, "unit", HBTimeScaleTierBase, unit);
  HB_METHOD(b, "setUnit:", HBTimeScaleTierBase, setUnit);
  HB_METHOD(b, "style", HBTimeScaleTierBase, style);
  HB_METHOD(b, "setStyle:", HBTimeScaleTierBase, setStyle);
  HB_METHOD(b, "clusterSize", HBTimeScaleTierBase, clusterSize);
  HB_METHOD(b, "setClusterSize:", HBTimeScaleTierBase, setClusterSize);
  HB_METHOD(b, "isUnitLocked", HBTimeScaleTierBase, isUnitLocked);
  HB_METHOD(b, "setIsUnitLocked:", HBTimeScaleTierBase, setIsUnitLocked);
  HB_METHOD(b, "index", HBTimeScaleTierBase, index);
}

namespace {

struct TrialTierFactorySlot {
  std::mutex mutex;
  HBTimeScaleTierBase::TrialTierFactory factory;
};

TrialTierFactorySlot& trialTierFactorySlot() {
  static TrialTierFactorySlot* const slot = new TrialTierFactorySlot;  // immortal
  return *slot;
}

// The real time scale behind an owner (itself, or the one a trial copies).
Ref<HBTimeScale> realTimeScaleOf(const Ref<HBTimeScaleBase>& owner) {
  return owner ? owner->timeScale().as<HBTimeScale>() : nullptr;
}

}  // namespace

void HBTimeScaleTierBase::setTrialTierFactory(TrialTierFactory factory) {
  TrialTierFactorySlot& slot = trialTierFactorySlot();
  std::lock_guard lock(slot.mutex);
  slot.factory = std::move(factory);
}

Ref<HBTimeScaleTierBase> HBTimeScaleTierBase::initWithTimeScaleBase(HBTimeScaleBase* timeScale) {
  if (!super::init()) return nullptr;
  timeScale_ = WeakRef<HBTimeScaleBase>(timeScale);
  delegateCellWidth_ = -1.0;
  return this;
}

// MARK: Identity and neighbours

uint64_t HBTimeScaleTierBase::index() const {
  const Ref<HBTimeScaleBase> owner = timeScale();
  if (!owner) return uint64_t(NSNotFound);
  const uint64_t found = owner->tiers()->indexOfObjectIdenticalTo(Id(const_cast<HBTimeScaleTierBase*>(this)));
  return found < owner->tiers()->count() ? found : uint64_t(NSNotFound);
}

bool HBTimeScaleTierBase::isPrimary() const {
  const Ref<HBTimeScaleBase> owner = timeScale();
  return owner && owner->tiers()->count() > 0 && owner->tiers()->objectAtIndex(0).get() == this;
}

Ref<HBTimeScaleTierBase> HBTimeScaleTierBase::previousTier() const {
  const uint64_t i = index();
  if (i == uint64_t(NSNotFound) || i == 0) return nullptr;
  return timeScale()->tiers()->objectAtIndex(i - 1).as<HBTimeScaleTierBase>();
}

Ref<HBTimeScaleTierBase> HBTimeScaleTierBase::nextTier() const {
  const uint64_t i = index();
  if (i == uint64_t(NSNotFound)) return nullptr;
  const Ref<NSArray> tiers = timeScale()->tiers();
  return i + 1 < tiers->count() ? tiers->objectAtIndex(i + 1).as<HBTimeScaleTierBase>() : nullptr;
}

QString HBTimeScaleTierBase::description() const {
  return NS::stringWithFormat(u"Time scale tier with index %ld, unit %@, cluster size %ld"_qs, int64_t(index()),
                              unit_ ? unit_->unlocalizedTitle() : QString(), clusterSize_);
}

// MARK: Unit, style and cluster size

void HBTimeScaleTierBase::setUnit(const Ref<HBTimeScaleUnit>& unit) {
  if (unit == unit_) return;
  if (const Ref<HBTimeScaleBase> owner = timeScale()) owner->willChangeUnitOfTier(Id(this));
  unit_ = unit;
  if (!unit) return;
  setClusterSize(unit->defaultClusterSize());
  const Ref<HBTimeScaleTier> real = tier();
  setStyle(real ? real->styleForUnit(unit) : unit->defaultStyleForTierIndexTierCount(0, 1));
  invalidateCellWidthForLabels();
  invalidateDelegateCellWidth();
}

void HBTimeScaleTierBase::setClusterSize(int64_t clusterSize) {
  if (clusterSize == clusterSize_) return;
  if (const Ref<HBTimeScaleBase> owner = timeScale()) owner->willChangeClusterSizeOfTier(Id(this));
  clusterSize_ = clusterSize;
}

void HBTimeScaleTierBase::setStyle(const Ref<HBTimeScaleUnitStyle>& style) {
  if (style == style_) return;
  if (const Ref<HBTimeScaleBase> owner = timeScale()) owner->willChangeStyleOfTier(Id(this));
  style_ = style;
  formatterIsValid_ = false;
  invalidateCellWidthForLabels();
}

double HBTimeScaleTierBase::clusterExtent() const { return unit_ ? unit_->secondsPerUnit() * double(clusterSize_) : 0; }

// MARK: Labels

Ref<HBDateDisplayFormatter> HBTimeScaleTierBase::formatter() {
  if (!formatterIsValid_) {
    const Ref<HBTimeScale> real = realTimeScaleOf(timeScale());
    if (!real || !unit_) return formatter_;
    formatterIsValid_ = true;
    formatter_ = real->preparedFormatterWithUnitStyleClusterSize(formatter_, unit_, style_, clusterSize_);
  }
  return formatter_;
}

bool HBTimeScaleTierBase::labelsDependOnTimeRange() const { return formatter_ && formatter_->dependsOnDates(); }

Ref<NSArray> HBTimeScaleTierBase::maximumLabelWidthStrings() {
  const Ref<HBTimeScale> real = realTimeScaleOf(timeScale());
  const Ref<HBDateDisplayFormatter> labelFormatter = formatter();
  if (!real || !labelFormatter) return NSArray::array();
  return labelFormatter->maximumWidthStringsForDateRangeFromTo(real->earliestDate(), real->latestDate());
}

void HBTimeScaleTierBase::flushFormatter() {
  formatter_ = nullptr;
  formatterIsValid_ = false;
  invalidateCellWidthForLabels();
}

// MARK: Cell widths

double HBTimeScaleTierBase::cellWidthForLabels() {
  if (cellWidthForLabels_ != 0) return cellWidthForLabels_;
  const Ref<HBTimeScale> real = realTimeScaleOf(timeScale());
  const Ref<HBTimeScaleTier> realTier = tier();
  if (!real || !realTier) return 0;
  real->ensureTimeRange();
  cellWidthForLabels_ = real->widthFromMaximumWidthStringsForTier(maximumLabelWidthStrings(), realTier) +
                        2 * realTier->horizontalPadding();
  return cellWidthForLabels_;
}

double HBTimeScaleTierBase::delegateCellWidth() {
  if (delegateCellWidth_ >= 0) return delegateCellWidth_;
  if (!isPrimary()) {
    delegateCellWidth_ = 0;
    delegateCellWidthIsMinimum_ = false;
    return 0;
  }
  const Ref<HBTimeScale> real = realTimeScaleOf(timeScale());
  if (!real) return 0;
  bool isMinimum = false;
  delegateCellWidth_ = real->delegateSuggestionForCellWidthWithUnitIsMinimum(unit_, &isMinimum);
  delegateCellWidthIsMinimum_ = isMinimum;
  return delegateCellWidth_;
}

void HBTimeScaleTierBase::invalidateDelegateCellWidth() {
  if (delegateCellWidth_ < 0) return;
  if (isPrimary()) {
    delegateCellWidth_ = -1.0;
  } else {
    delegateCellWidth_ = 0;
    delegateCellWidthIsMinimum_ = false;
  }
}

double HBTimeScaleTierBase::cellWidthForFlavor(int32_t flavor) {
  double width = (flavor & HBTimeScaleFlavorLabels) ? cellWidthForLabels() : 0;
  if (flavor & HBTimeScaleFlavorDelegateSuggestion) {
    const double suggestion = delegateCellWidth();
    if (!(flavor & HBTimeScaleFlavorOnlyMinimumSuggestion) || delegateCellWidthIsMinimum_) {
      width = std::max(width, suggestion);
    }
  }
  return width;
}

Id HBTimeScaleTierBase::copyBaseWithTimeScaleBase(HBTimeScaleBase* base) {
  TrialTierFactory factory;
  {
    TrialTierFactorySlot& slot = trialTierFactorySlot();
    std::lock_guard lock(slot.mutex);
    factory = slot.factory;
  }
  HBAssert(factory, "No trial tier is available to copy the time scale tier");
  const Ref<HBTimeScaleTierBase> copy = factory(base, tier());
  copy->unit_ = unit_;
  copy->style_ = style_;
  copy->clusterSize_ = clusterSize_;
  copy->isUnitLocked_ = isUnitLocked_;
  copy->formatter_ = formatter_ ? formatter_->copy().as<HBDateDisplayFormatter>() : nullptr;
  copy->formatterIsValid_ = formatterIsValid_;
  copy->cellWidthForLabels_ = cellWidthForLabels_;
  copy->delegateCellWidth_ = delegateCellWidth_;
  copy->delegateCellWidthIsMinimum_ = delegateCellWidthIsMinimum_;
  return copy;
}
