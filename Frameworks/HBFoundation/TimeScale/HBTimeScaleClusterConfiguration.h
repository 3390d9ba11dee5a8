// HBTimeScaleClusterConfiguration: one combination of tier cluster sizes and the scale it needs.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

// Cluster sizes for up to four tiers, with the smallest scale (points per second) at which
// every tier's cells are wide enough; the limiting tier is the one that needs that scale.
// Immutable; copy() is itself; any thread.
class HBTimeScaleClusterConfiguration : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBTimeScaleClusterConfiguration, NSObject)
public:
  static constexpr uint64_t kMaximumTierCount = 4;

  // Copies count (at most four) sizes, each at least 1; the limiting index is below count.
  Ref<HBTimeScaleClusterConfiguration> initWithMinimalScaleIndexOfLimitingTierClusterSizesTierCount(
      double minimalScale, uint64_t indexOfLimitingTier, const int64_t* clusterSizes, uint64_t tierCount);

  double minimalScale() const { return minimalScale_; }
  uint64_t tierCount() const;
  uint64_t indexOfLimitingTier() const;
  int32_t clusterSizeAtTierIndex(uint64_t index) const;  // 0 beyond the tier count

  QString description() const override;  // "Minimal scale 0.001 for cluster sizes:1 2 "
  Id copyWithZone(void*) const override { return Id(const_cast<HBTimeScaleClusterConfiguration*>(this)); }

protected:
  HBTimeScaleClusterConfiguration() = default;

private:
  int64_t _clusterSizes[kMaximumTierCount] = {};  // the limiting tier's size negated; unused slots 0
  double minimalScale_ = 0;
};
