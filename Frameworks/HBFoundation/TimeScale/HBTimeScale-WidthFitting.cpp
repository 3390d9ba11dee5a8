// HBTimeScale(WidthFitting): fitting the scale so that a date range with its margins fills a
// given total width, and the layout of an empty range.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterConfiguration.h"
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestTotalWidth = 10.0;
constexpr int kMaximumSteps = 20;
constexpr int kRetriesPerConfiguration = 3;

}  // namespace

void HBTimeScale::setGivenTotalWidth(const Ref<NSNumber>& givenTotalWidth) {
  if (givenTotalWidth == givenTotalWidth_ || NS::isEqual(givenTotalWidth, givenTotalWidth_)) return;
  const uint32_t options = HBTimeScaleLayoutValidateClusterSizes | HBTimeScaleLayoutAllowCoarserUnits |
                           HBTimeScaleLayoutAllowFinerUnits;
  groupLayoutWithOptionsChanges(options, [&] { givenTotalWidth_ = givenTotalWidth; });
}

bool HBTimeScale::
    updateLayoutForTotalWidthWithStartDateEndDateIncludeExtraMarginsOutStartMarginOutEndMarginGivenMarginsCalculator(
        double width, const Ref<NSDate>& startDate, const Ref<NSDate>& endDate, bool includeExtraMargins,
        double* outStartMargin, double* outEndMargin,
        const std::function<void(double& givenStartMargin, double& givenEndMargin)>& givenMarginsCalculator) {
  const double totalWidth = std::max(kSmallestTotalWidth, width);
  const double targetWidth = totalWidth - 0.1;  // aim a little inside, so rounding stays within
  bool result = false;
  groupLayoutWithOptionsChanges(HBTimeScaleLayoutValidateClusterSizes | HBTimeScaleLayoutAllowCoarserUnits |
                                    HBTimeScaleLayoutAllowFinerUnits,
                                [&] {
    prepareForChangeIncludingTiers(false);
    // The measurements need net time, so the time map is set up first.
    const ProtoRef<HBTimeMapping> map = timeMap();
    const double factor = scaleFactor_;
    const auto net = [&](const Ref<NSDate>& from, const Ref<NSDate>& to) {
      if (!map || !from || !to) return 0.0;
      const double interval = map->netTimeIntervalBetweenDateAndDate(from, to);
      return std::isnan(interval) ? 0.0 : interval;
    };

    double netTime = net(startDate, endDate);
    if (!(netTime > 0) || !(factor > 0)) {
      updateLayoutForTotalWidthWithEmptyTimeRange();
      return;
    }

    // First guess: the range alone fills the width; then units and cluster sizes for it.
    setScale(targetWidth / (netTime * factor));
    const bool marginUpdateWasDisabled = marginUpdateDisabled_;
    marginUpdateDisabled_ = true;
    updateLayoutWithOptions(HBTimeScaleLayoutValidateClusterSizes | HBTimeScaleLayoutAllowCoarserUnits |
                            HBTimeScaleLayoutAllowFinerUnits | HBTimeScaleLayoutIgnoreUnitLocks);
    validateClusterSizes();
    marginUpdateDisabled_ = marginUpdateWasDisabled;

    uint64_t firstConfiguration = indexOfCurrentClusterConfiguration();
    int steps = 0;
    for (;;) {
      // Applying a configuration invalidates the cached list; the indexes refer to this one.
      const Ref<NSArray> configurations = clusterConfigurations();
      uint64_t limitingTier = 0;
      const uint64_t count = firstConfiguration == uint64_t(NSNotFound) ? 0 : configurations->count();
      for (uint64_t j = firstConfiguration; j < count; ++j) {
        const Ref<HBTimeScaleClusterConfiguration> configuration =
            configurations->objectAtIndex(j).as<HBTimeScaleClusterConfiguration>();
        applyClusterConfiguration(configuration);
        limitingTier = configuration->indexOfLimitingTier();
        int retries = kRetriesPerConfiguration;
        for (;;) {
          double givenStart = 0, givenEnd = 0;
          if (givenMarginsCalculator) {
            sendPendingChangeNotifications();
            givenMarginsCalculator(givenStart, givenEnd);
          }
          double startMargin = givenStart, endMargin = givenEnd;
          Ref<NSDate> extraStartOrigin, extraEndOrigin;
          double extraStart = 0, extraEnd = 0;
          if (includeExtraMargins) {
            sendExtraMarginsToBlock([&](const Ref<NSDate>& startOrigin, double startExtra, const Ref<NSDate>& endOrigin,
                                        double endExtra) {
              extraStartOrigin = startOrigin;
              extraStart = startExtra;
              extraEndOrigin = endOrigin;
              extraEnd = endExtra;
              updateStartMarginEndMarginWithExtraStartMarginOriginExtraStartMarginExtraEndMarginOriginExtraEndMargin(
                  startMargin, endMargin, startOrigin, startExtra, endOrigin, endExtra);
            });
          }
          const double total = net(startDate, endDate) * directScale() * factor + startMargin + endMargin;
          if (total <= totalWidth) {
            if (retries > 0 && totalWidth - total > 1.0) {
              --retries;  // margins may depend on the scale: try to come closer
            } else {
              if (outStartMargin) *outStartMargin = startMargin;
              if (outEndMargin) *outEndMargin = endMargin;
              result = true;
              return;
            }
          }
          if (steps >= kMaximumSteps) {
            HBLog(u"Did not find time scale layout for given width = %G within %i steps, giving up"_qs, totalWidth,
                  steps + 1);
            return;
          }
          netTime = net(startDate, endDate);
          if (!(netTime > 0)) return;
          double scale = (targetWidth - givenStart - givenEnd) / (netTime * factor);
          double lowest = 0;
          if (extraStartOrigin) {
            const double span1 = net(extraStartOrigin, extraEndOrigin);
            if (span1 > 0) scale = std::min(scale, (targetWidth - extraStart - extraEnd) / (span1 * factor));
            const double span2 = net(startDate, extraEndOrigin);
            if (span2 != 0) {
              const double scale2 = (targetWidth - givenStart - extraEnd) / (factor * span2);
              if (span2 > 0) {
                scale = std::min(scale, scale2);
              } else {
                lowest = std::max(scale2, 0.0);
              }
            }
            const double span3 = net(extraStartOrigin, endDate);
            if (span3 != 0) {
              const double scale3 = (targetWidth - extraStart - givenEnd) / (factor * span3);
              if (span3 > 0) {
                scale = std::min(scale, scale3);
              } else {
                lowest = std::max(lowest, scale3);
              }
            }
          }
          ++steps;
          if (lowest <= scale && configuration->minimalScale() <= scale) {
            setScale(scale);
            continue;
          }
          setScale(configuration->minimalScale());
          break;
        }
      }
      if (!useCoarserUnitForTierIndexWithOptions(limitingTier, HBTimeScaleLayoutIgnoreUnitLocks)) return;
      firstConfiguration = 0;
    }
  });
  return result;
}

void HBTimeScale::updateLayoutForTotalWidthWithEmptyTimeRange() {
  groupLayoutWithOptionsChanges(0, [&] {
    const Ref<NSArray> tiers = HBTimeScaleBase::tiers();
    const Ref<NSArray> standardUnits = parameters()->unitsForStandardTiers();
    const uint64_t unitCount = NS::count(standardUnits);
    if (unitCount > 0) {
      for (uint64_t i = 0, n = tiers->count(); i < n; ++i) {
        tiers->objectAtIndex(i).as<HBTimeScaleTier>()->setUnit(
            standardUnits->objectAtIndex(std::min(i, unitCount - 1)).as<HBTimeScaleUnit>());
      }
    }
    setScale(minimalScaleOfClusterConfigurations());
    updateLayoutWithOptions(HBTimeScaleLayoutValidateClusterSizes | HBTimeScaleLayoutAllowCoarserUnits |
                            HBTimeScaleLayoutAllowFinerUnits | HBTimeScaleLayoutIgnoreUnitLocks);
  });
}
