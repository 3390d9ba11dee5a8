// HBTimeScale(Zooming): minimal scales by cell width flavour, the scale limits of the primary
// tier, zooming and the initial scale.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterConfiguration.h"
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"

#include <algorithm>

namespace {

constexpr double kZoomFactor = 1.25;

}  // namespace

double HBTimeScale::minimalScaleForFlavor(int32_t flavor) {
  const Ref<NSArray> tiers = HBTimeScaleBase::tiers();
  double minimum = 0;
  for (uint64_t i = 0, n = tiers->count(); i < n; ++i) {
    minimum = std::max(minimum, tiers->objectAtIndex(i).as<HBTimeScaleTier>()->minimalScaleForFlavor(flavor));
  }
  return minimum;
}

// The primary tier at the coarsest unit and its largest cluster: zooming out further would
// make its preferred cell wider than a cluster.
bool HBTimeScale::getMinimumScale(double* minimum) {
  const Ref<NSArray> tiers = HBTimeScaleBase::tiers();
  if (tiers->count() == 0) return false;
  const Ref<HBTimeScaleTier> primary = tiers->objectAtIndex(0).as<HBTimeScaleTier>();
  const Ref<HBTimeScaleUnit> unit = primary->unit();
  if (parameters()->oneUnitCoarserThanUnit(unit)->compare(unit) != NSOrderedSame) return false;
  if (primary->clusterSize() < unit->maximalClusterSize()) return false;
  if (minimum) {
    *minimum = primary->cellWidthForFlavor(HBTimeScaleFlavorPreferred) /
               (scaleFactor() * regularVisibleSecondsPerUnit(unit) * double(primary->clusterSize()));
  }
  return true;
}

// The primary tier at the finest unit without clusters: a cell may grow to twice its
// preferred width.
bool HBTimeScale::getMaximumScale(double* maximum) {
  const Ref<NSArray> tiers = HBTimeScaleBase::tiers();
  if (tiers->count() == 0) return false;
  const Ref<HBTimeScaleTier> primary = tiers->objectAtIndex(0).as<HBTimeScaleTier>();
  const Ref<HBTimeScaleUnit> unit = primary->unit();
  if (parameters()->oneUnitFinerThanUnit(unit)->compare(unit) != NSOrderedSame) return false;
  if (primary->clusterSize() >= 2) return false;
  if (maximum) {
    *maximum = 2 * primary->cellWidthForFlavor(HBTimeScaleFlavorPreferred) /
               (scaleFactor() * regularVisibleSecondsPerUnit(unit));
  }
  return true;
}

bool HBTimeScale::mayZoomIn() {
  double maximum = 0;
  return !getMaximumScale(&maximum) || directScale() < maximum;
}

bool HBTimeScale::mayZoomOut() {
  double minimum = 0;
  return !getMinimumScale(&minimum) || directScale() > minimum;
}

void HBTimeScale::zoomIn() {
  const uint32_t options = HBTimeScaleLayoutValidateClusterSizes | HBTimeScaleLayoutAllowFinerUnits;
  groupLayoutWithOptionsChanges(options, [&] {
    setScale(scale() * kZoomFactor);
    updateLayoutWithOptions(options);
  });
}

void HBTimeScale::zoomOut() {
  const uint32_t options = HBTimeScaleLayoutValidateClusterSizes | HBTimeScaleLayoutAllowCoarserUnits;
  groupLayoutWithOptionsChanges(options, [&] {
    setScale(scale() / kZoomFactor);
    updateLayoutWithOptions(options);
  });
}

// One tenth of the way from the minimum towards the next finer layout: the next smaller
// cluster sizes, or else the next finer units.
double HBTimeScale::initialScaleWithMinimum(double minimum) {
  double finer = minimum;
  const Ref<NSArray> configurations = clusterConfigurations();
  if (configurations->count() >= 2) {
    const uint64_t current = indexOfCurrentClusterConfiguration();
    if (current != 0 && current != uint64_t(NSNotFound)) {
      finer = configurations->objectAtIndex(current - 1).as<HBTimeScaleClusterConfiguration>()->minimalScale();
    }
  }
  if (finer == minimum) {
    if (const Ref<HBTimeScaleBase> configuration = nextFinerUnitConfigurationWithOptions(0)) {
      finer = configuration->minimalScaleOfClusterConfigurations();
    }
  }
  return minimum + (finer - minimum) * 0.1;
}
