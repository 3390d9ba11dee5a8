// HBTimeScaleClusterConfiguration: the packed sizes with the limiting tier marked by its sign.
#include "HBFoundation/TimeScale/HBTimeScaleClusterConfiguration.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cstdlib>

HB_IMPLEMENT_CLASS(HBTimeScaleClusterConfiguration, NSObject) {
  b.property("minimalScale", &HBTimeScaleClusterConfiguration::minimalScale);
  b.property("tierCount", &HBTimeScaleClusterConfiguration::tierCount);
  b.property("indexOfLimitingTier", &HBTimeScaleClusterConfiguration::indexOfLimitingTier);
}

Ref<HBTimeScaleClusterConfiguration>
HBTimeScaleClusterConfiguration::initWithMinimalScaleIndexOfLimitingTierClusterSizesTierCount(
    double minimalScale, uint64_t indexOfLimitingTier, const int64_t* clusterSizes, uint64_t tierCount) {
  if (!super::init()) return nullptr;
  HBAssert(tierCount <= kMaximumTierCount && indexOfLimitingTier < tierCount,
           "A cluster configuration holds 1 to 4 tiers and one limiting tier among them");
  minimalScale_ = minimalScale;
  for (uint64_t i = 0; i < tierCount; ++i) {
    // The sign marks the limiting tier and 0 the end, so every size must be positive.
    HBAssert(clusterSizes[i] > 0, "Cluster sizes are at least 1");
    _clusterSizes[i] = i == indexOfLimitingTier ? -clusterSizes[i] : clusterSizes[i];
  }
  return this;
}

uint64_t HBTimeScaleClusterConfiguration::tierCount() const {
  uint64_t count = 0;
  while (count < kMaximumTierCount && _clusterSizes[count] != 0) ++count;
  return count;
}

uint64_t HBTimeScaleClusterConfiguration::indexOfLimitingTier() const {
  for (uint64_t i = 0; i < kMaximumTierCount; ++i) {
    if (_clusterSizes[i] < 0) return i;
  }
  return uint64_t(NSNotFound);
}

int32_t HBTimeScaleClusterConfiguration::clusterSizeAtTierIndex(uint64_t index) const {
  return index < kMaximumTierCount ? int32_t(std::llabs(_clusterSizes[index])) : 0;
}

QString HBTimeScaleClusterConfiguration::description() const {
  QString text = NS::stringWithFormat(u"Minimal scale %g for cluster sizes:"_qs, minimalScale_);
  for (uint64_t i = 0, n = tierCount(); i < n; ++i) text += NS::stringWithFormat(u"%i "_qs, clusterSizeAtTierIndex(i));
  return text;
}
