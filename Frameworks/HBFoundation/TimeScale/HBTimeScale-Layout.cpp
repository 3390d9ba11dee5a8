// HBTimeScale: grouped layout updates and the processing at their end, unit switching, zoom,
// fitting to a width and the cell widths of labels and the delegate.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"

// MARK: Grouping

void HBTimeScale::groupLayoutWithOptionsChanges(uint32_t options, HB::FunctionRef<void()> changes) {
  beginLayoutUpdateWithOptions(options);
  changes();
  endLayoutUpdate();
}

void HBTimeScale::beginLayoutUpdateWithOptions(uint32_t options) {
  if (layoutUpdateLevel_++ == 0) {
    layoutUpdateOptions_ = options;
  } else {
    layoutUpdateOptions_ |= options;
  }
}

void HBTimeScale::endLayoutUpdate() {
  if (layoutUpdateLevel_ != 1) {
    if (layoutUpdateLevel_ > 0) --layoutUpdateLevel_;
    return;
  }
  layoutUpdateOptions_ = 0;
  layoutUpdateTierWithChangedUnit_ = nullptr;
  const Ref<NSArray> tiers = mutableTiers();
  for (uint64_t i = 0; i < tiers->count(); ++i) {
    tiers->objectAtIndex(i).as<HBTimeScaleTier>()->sendPendingDidChangeNotifications();
  }
  sendPendingChangeNotifications();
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

void HBTimeScale::willChangeClusterSizeOfTier(const Id&) { willChangeTiers(); }

void HBTimeScale::sendPendingChangeNotifications() {
  const int32_t marks = layoutUpdatePendingChangeNotifications_;
  layoutUpdatePendingChangeNotifications_ = 0;
  if (marks & 1) didChangeTierContents();
  if (marks & 2) didChangeValueForKey(u"pointsPerSecond"_qs);
  if (marks & 4) didChangeValueForKey(u"tiers"_qs);
}

// MARK: Layout

void HBTimeScale::updateLayoutWithOptions(uint32_t options) { groupLayoutWithOptionsChanges(options, [] {}); }

bool HBTimeScale::useCoarserUnitForTierIndexWithOptions(uint64_t, uint32_t) { return false; }

Ref<HBTimeScaleBase> HBTimeScale::nextFinerUnitConfigurationWithOptions(uint32_t) { return nullptr; }

Ref<HBTimeScaleBase> HBTimeScale::createNextFinerUnitConfigurationWithOptions(uint32_t) { return nullptr; }

void HBTimeScale::applyConfiguration(const Ref<HBTimeScaleBase>&) {}

double HBTimeScale::minimalScaleForFlavor(int32_t) { return 0; }

bool HBTimeScale::getMinimumScale(double*) { return false; }

bool HBTimeScale::getMaximumScale(double*) { return false; }

bool HBTimeScale::mayZoomIn() { return true; }

bool HBTimeScale::mayZoomOut() { return true; }

void HBTimeScale::zoomIn() {}

void HBTimeScale::zoomOut() {}

double HBTimeScale::initialScaleWithMinimum(double minimum) { return minimum; }

void HBTimeScale::setGivenTotalWidth(const Ref<NSNumber>& givenTotalWidth) { givenTotalWidth_ = givenTotalWidth; }

bool HBTimeScale::
    updateLayoutForTotalWidthWithStartDateEndDateIncludeExtraMarginsOutStartMarginOutEndMarginGivenMarginsCalculator(
        double, const Ref<NSDate>&, const Ref<NSDate>&, bool, double*, double*,
        const std::function<void(double&, double&)>&) {
  return false;
}

void HBTimeScale::updateLayoutForTotalWidthWithEmptyTimeRange() {}

// MARK: Cell widths

double HBTimeScale::widthFromMaximumWidthStringsForTier(const Ref<NSArray>&, const Ref<HBTimeScaleTierBase>&) {
  return 0;
}

double HBTimeScale::fallbackWidthFromMaximumWidthStrings(const Ref<NSArray>&) { return 0; }

void HBTimeScale::invalidateWidthFromMaximumWidthStringsForTier(const Ref<HBTimeScaleTierBase>&) {}

double HBTimeScale::delegateSuggestionForCellWidthWithUnitIsMinimum(const Ref<HBTimeScaleUnit>&, bool* isMinimum) {
  if (isMinimum) *isMinimum = false;
  return 0;
}

void HBTimeScale::invalidateSuggestedCellWidth() { super::invalidateSuggestedCellWidth(); }
