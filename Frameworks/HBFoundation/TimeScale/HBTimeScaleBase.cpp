// HBTimeScaleBase: tiers, locality and the search for cluster configurations.
#include "HBFoundation/TimeScale/HBTimeScaleBase.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterConfiguration.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterInfo.h"
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <mutex>
#include <vector>

HB_PROTOCOL(HBTimeScaleBaseTier, "HBTimeScaleBaseTier");

HB_IMPLEMENT_CLASS(HBTimeScaleBase, NSObject) {
  b.property("parameters", &HBTimeScaleBase::parameters);
  b.property("locality", &HBTimeScaleBase::locality);
  b.property("tiers", &HBTimeScaleBase::tiers);
  b.property("scale", &HBTimeScaleBase::scale);
  b.property("clusterConfigurations", &HBTimeScaleBase::clusterConfigurations);
}

namespace {

constexpr double kNoScaleYet = 1e20;  // larger than any scale the search records

struct TrialFactorySlot {
  std::mutex mutex;
  HBTimeScaleBase::TrialTimeScaleFactory factory;
};

TrialFactorySlot& trialFactorySlot() {
  static TrialFactorySlot* const slot = new TrialFactorySlot;  // immortal
  return *slot;
}

}  // namespace

HBTimeScaleBase::TrialTimeScaleFactory HBTimeScaleBase::setTrialTimeScaleFactory(TrialTimeScaleFactory factory) {
  TrialFactorySlot& slot = trialFactorySlot();
  std::lock_guard lock(slot.mutex);
  std::swap(slot.factory, factory);
  return factory;
}

Ref<HBTimeScaleBase> HBTimeScaleBase::initWithParametersLocality(const Ref<HBTimeScaleParameters>& parameters,
                                                                 const Ref<HBLocality>& locality) {
  if (!super::init()) return nullptr;
  parameters_ = parameters ? parameters : HBTimeScaleParameters::defaultParameters();
  locality_ = locality;
  tiers_ = NSMutableArray::array();
  return this;
}

Ref<HBTimeScaleBase> HBTimeScaleBase::timeScale() {
  NSException::raiseFormat(NSInvalidArgumentException.string(), u"-[%@ timeScale]: unrecognized selector"_qs,
                           class_()->name());
}

Ref<HBTimeScaleBase> HBTimeScaleBase::copyBase() {
  TrialTimeScaleFactory factory;
  {
    TrialFactorySlot& slot = trialFactorySlot();
    std::lock_guard lock(slot.mutex);
    factory = slot.factory;
  }
  HBAssert(factory, "No trial time scale is available to copy the time scale base");
  const Ref<HBTimeScaleBase> trial = factory(timeScale());
  trial->setScale(scale_);
  trial->tiers_->removeAllObjects();
  for (uint64_t i = 0, n = tiers_->count(); i < n; ++i) {
    trial->tiers_->addObject(tierAt(tiers_, i)->copyBaseWithTimeScaleBase(trial.get()));
  }
  return trial;
}

void HBTimeScaleBase::setLocality(const Ref<HBLocality>& locality) {
  if (locality == locality_) return;
  locality_ = locality;
  for (uint64_t i = 0, n = tiers_->count(); i < n; ++i) {
    const ProtoRef<HBTimeScaleBaseTier> tier = tierAt(tiers_, i);
    tier->flushFormatter();
    tier->flush();
  }
  invalidateClusterConfigurations();
}

Ref<NSArray> HBTimeScaleBase::tiers() const { return tiers_; }

ProtoRef<HBTimeScaleBaseTier> HBTimeScaleBase::tierAt(const Ref<NSArray>& tiers, uint64_t index) {
  const ProtoRef<HBTimeScaleBaseTier> tier(tiers->objectAtIndex(index));
  HBAssert(tier, "Time scale tiers adopt HBTimeScaleBaseTier");
  return tier;
}

// MARK: Hooks called by the tiers

void HBTimeScaleBase::willChangeUnitOfTier(const Id&) { invalidateClusterConfigurations(); }

void HBTimeScaleBase::willChangeStyleOfTier(const Id&) { invalidateClusterConfigurations(); }

void HBTimeScaleBase::willChangeClusterSizeOfTier(const Id&) {}

void HBTimeScaleBase::updateTiersFromIndexToIndexWithStartUnit(uint64_t first, uint64_t end,
                                                               const Ref<HBTimeScaleUnit>& unit) {
  Ref<HBTimeScaleUnit> current = unit;
  for (uint64_t i = first; i < end; ++i) {
    const ProtoRef<HBTimeScaleBaseTier> tier = tierAt(tiers_, i);
    tier->setUnit(current);
    tier->setClusterSize(1);
    current = parameters_->oneUnitCoarserThanUnit(current);
  }
}

double HBTimeScaleBase::adjustedSecondsPerUnitForTiersAndClusterSizes(const Ref<HBTimeScaleUnit>& unit,
                                                                      const Ref<NSArray>& tiers,
                                                                      const int64_t* clusterSizes) {
  double seconds = 0;
  const Ref<HBTimeScaleBase> realTimeScale = timeScale();
  if (realTimeScale &&
      realTimeScale->adjustedSecondsPerUnitFromMappingDelegate(this, unit, tiers, clusterSizes, &seconds)) {
    return seconds;
  }
  return unit->secondsPerUnit();
}

bool HBTimeScaleBase::adjustedSecondsPerUnitFromMappingDelegate(HBTimeScaleBase*, const Ref<HBTimeScaleUnit>&,
                                                                const Ref<NSArray>&, const int64_t*, double*) {
  return false;
}

// MARK: Cluster configurations

Ref<NSArray> HBTimeScaleBase::clusterConfigurations() {
  if (!clusterConfigurations_) clusterConfigurations_ = determineClusterConfigurationsForFlavor(HBTimeScaleFlavorPreferred);
  return clusterConfigurations_;
}

Ref<NSArray> HBTimeScaleBase::determineClusterConfigurationsForFlavor(int32_t flavor) {
  const uint64_t tierCount = tiers_->count();
  HBAssert(tierCount <= HBTimeScaleClusterConfiguration::kMaximumTierCount,
           "A time scale has at most four tiers, not %llu", (unsigned long long)tierCount);
  std::vector<Id> configurations;
  if (tierCount == 0) return NSArray::array();

  int64_t sizes[HBTimeScaleClusterConfiguration::kMaximumTierCount] = {1, 1, 1, 1};
  double bestScale = kNoScaleYet;
  // Each pass grows the limiting tier's cluster to a strictly larger size of its unit, so the
  // search ends after at most the total number of cluster sizes of the tiers' units.
  for (;;) {
    double minimalScale = 0;
    uint64_t limitingIndex = 0;
    for (uint64_t i = 0; i < tierCount; ++i) {
      const ProtoRef<HBTimeScaleBaseTier> tier = tierAt(tiers_, i);
      const double seconds = adjustedSecondsPerUnitForTiersAndClusterSizes(tier->unit(), tiers_, sizes);
      const double needed = tier->cellWidthForFlavor(flavor) / (double(sizes[i]) * seconds);
      if (i == 0 || needed > minimalScale) {  // the first tier on a tie
        minimalScale = needed;
        limitingIndex = i;
      }
    }
    if (minimalScale < bestScale) {
      configurations.push_back(
          HBTimeScaleClusterConfiguration::alloc()->initWithMinimalScaleIndexOfLimitingTierClusterSizesTierCount(
              minimalScale, limitingIndex, sizes, tierCount));
      bestScale = minimalScale;
    }

    const Ref<HBTimeScaleUnit> limitingUnit = tierAt(tiers_, limitingIndex)->unit();
    int64_t nextSize = 0;
    for (uint64_t k = 0, n = limitingUnit->numberOfClusterSizes(); k < n; ++k) {
      const int64_t size = int64_t(limitingUnit->clusterInfoAtIndex(k)->clusterSize());
      if (size > sizes[limitingIndex]) {
        nextSize = size;
        break;
      }
    }
    if (nextSize == 0) break;
    sizes[limitingIndex] = nextSize;
  }
  return NSArray::arrayWithVector(std::move(configurations));
}

double HBTimeScaleBase::minimalScaleOfClusterConfigurations() {
  const Ref<HBTimeScaleClusterConfiguration> last =
      clusterConfigurations()->lastObject().as<HBTimeScaleClusterConfiguration>();
  return last ? last->minimalScale() : 0;
}

uint64_t HBTimeScaleBase::indexOfCurrentClusterConfiguration() {
  const Ref<NSArray> configurations = clusterConfigurations();
  for (uint64_t i = 0, n = configurations->count(); i < n; ++i) {
    if (matchesClusterConfiguration(configurations->objectAtIndex(i).as<HBTimeScaleClusterConfiguration>())) return i;
  }
  return uint64_t(NSNotFound);
}

bool HBTimeScaleBase::matchesClusterConfiguration(const Ref<HBTimeScaleClusterConfiguration>& configuration) {
  for (uint64_t i = 0, n = tiers_->count(); i < n; ++i) {
    if (tierAt(tiers_, i)->clusterSize() != configuration->clusterSizeAtTierIndex(i)) return false;
  }
  return true;
}

void HBTimeScaleBase::applyClusterConfiguration(const Ref<HBTimeScaleClusterConfiguration>& configuration) {
  for (uint64_t i = 0, n = tiers_->count(); i < n; ++i) {
    tierAt(tiers_, i)->setClusterSize(configuration->clusterSizeAtTierIndex(i));
  }
}

void HBTimeScaleBase::validateClusterSizes() {
  if (!(scale_ > 0)) return;
  for (const Id& object : *clusterConfigurations()) {
    const Ref<HBTimeScaleClusterConfiguration> configuration = object.as<HBTimeScaleClusterConfiguration>();
    if (configuration->minimalScale() <= scale_) {
      applyClusterConfiguration(configuration);
      return;
    }
  }
}

void HBTimeScaleBase::invalidateSuggestedCellWidth() {
  if (tiers_->count() > 0) tierAt(tiers_, 0)->invalidateDelegateCellWidth();
  invalidateClusterConfigurations();
}

// MARK: Life cycle and debugging

void HBTimeScaleBase::dumpDescription() {
  dumpProperties();
  for (uint64_t i = 0, n = tiers_->count(); i < n; ++i) tierAt(tiers_, i)->dumpDescription();
}
