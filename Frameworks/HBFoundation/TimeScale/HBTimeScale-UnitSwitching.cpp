// HBTimeScale(UnitSwitching): moving tiers to coarser units and to finer unit configurations
// tried on a trial copy, and applying such a trial.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterConfiguration.h"
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/OVTrialTimeScale.h"
#include "HBFoundation/TimeScale/OVTrialTimeScaleTier.h"

namespace {

Ref<HBTimeScaleTier> tierInList(const Ref<NSArray>& tiers, uint64_t index) {
  return tiers->objectAtIndex(index).as<HBTimeScaleTier>();
}

bool isLockedForSwitching(const Ref<HBTimeScaleTier>& tier, uint32_t options) {
  return !(options & HBTimeScaleLayoutIgnoreUnitLocks) && tier->isUnitLocked();
}

Ref<HBTimeScaleClusterConfiguration> lastConfigurationOf(HBTimeScaleBase& timeScale) {
  return timeScale.clusterConfigurations()->lastObject().as<HBTimeScaleClusterConfiguration>();
}

// Whether a cached trial no longer fits the tiers: one was removed since, or a tier the trial
// moves was locked since (the cache is kept across lock changes).
bool isStaleTrial(const Ref<HBTimeScaleBase>& trial, const Ref<NSArray>& tiers, uint32_t options) {
  const Ref<NSArray> trialTiers = trial->tiers();
  if (trialTiers->count() != tiers->count()) return true;
  for (uint64_t i = 0, n = tiers->count(); i < n; ++i) {
    const Ref<HBTimeScaleTier> tier = tierInList(tiers, i);
    const Ref<HBTimeScaleTierBase> trialTier = trialTiers->objectAtIndex(i).as<HBTimeScaleTierBase>();
    if (trialTier->tier() != tier) return true;
    if (isLockedForSwitching(tier, options) && trialTier->unit() != tier->unit()) return true;
  }
  return false;
}

}  // namespace

void HBTimeScale::updateLayoutWithOptions(uint32_t options) {
  groupLayoutWithOptionsChanges(options, [&] {
    // A scale of 0 means none was set yet: the end of the update sets the initial scale, and
    // comparing 0 with the minima would push every tier to the coarsest unit.
    if (!(directScale() > 0)) return;
    if (options & HBTimeScaleLayoutAllowCoarserUnits) {
      for (;;) {
        const Ref<HBTimeScaleClusterConfiguration> coarsest = lastConfigurationOf(*this);
        if (!coarsest || !(directScale() < coarsest->minimalScale())) break;
        if (!useCoarserUnitForTierIndexWithOptions(coarsest->indexOfLimitingTier(), options)) break;
      }
    }
    if (options & HBTimeScaleLayoutAllowFinerUnits) {
      // Each applied configuration has finer units, so the walk ends at the finest ones.
      for (Ref<HBTimeScaleBase> finer = nextFinerUnitConfigurationWithOptions(options);
           finer && directScale() >= finer->minimalScaleOfClusterConfigurations();
           finer = nextFinerUnitConfigurationWithOptions(options)) {
        applyConfiguration(finer);
        if (const Ref<HBTimeScaleClusterConfiguration> coarsest = lastConfigurationOf(*this)) {
          applyClusterConfiguration(coarsest);
        }
      }
    }
  });
}

bool HBTimeScale::useCoarserUnitForTierIndexWithOptions(uint64_t index, uint32_t options) {
  const Ref<NSArray> tiers = HBTimeScaleBase::tiers();
  const uint64_t count = tiers->count();
  if (index >= count) return false;
  const Ref<HBTimeScaleParameters> units = parameters();
  const Ref<HBTimeScaleUnit> coarsestUnit = units->coarsestUnit();
  const Ref<HBTimeScaleTier> tier = tierInList(tiers, index);
  if (isLockedForSwitching(tier, options)) return false;
  if (tier->unit()->compare(coarsestUnit) == NSOrderedSame) return false;

  const Ref<HBTimeScaleUnit> coarser = units->oneUnitCoarserThanUnit(tier->unit());
  // Down: the tiers below get consecutive finer units under the new one, as far as they are
  // finer than the unit they would get.
  uint64_t first = index;
  Ref<HBTimeScaleUnit> startUnit = coarser;
  while (first > 0) {
    const Ref<HBTimeScaleUnit> finer = units->oneUnitFinerThanUnit(startUnit);
    const Ref<HBTimeScaleTier> below = tierInList(tiers, first - 1);
    if (below->unit()->distanceToUnit(finer) >= 0) break;
    if (isLockedForSwitching(below, options)) return false;
    --first;
    startUnit = finer;
  }
  // Up: the tiers above move outward as far as they would otherwise not be coarser than the
  // tier below them.
  uint64_t end = index + 1;
  Ref<HBTimeScaleUnit> running = coarser;
  while (end < count && running->compare(coarsestUnit) != NSOrderedSame) {
    const Ref<HBTimeScaleUnit> next = units->oneUnitCoarserThanUnit(running);
    const Ref<HBTimeScaleTier> above = tierInList(tiers, end);
    if (above->unit()->distanceToUnit(next) >= 0) break;
    if (isLockedForSwitching(above, options)) return false;
    ++end;
    running = next;
  }
  groupLayoutWithOptionsChanges(0, [&] { updateTiersFromIndexToIndexWithStartUnit(first, end, startUnit); });
  return true;
}

Ref<HBTimeScaleBase> HBTimeScale::nextFinerUnitConfigurationWithOptions(uint32_t options) {
  const uint32_t lockOption = options & HBTimeScaleLayoutIgnoreUnitLocks;
  if (configurationForFinerUnit_ && optionsForConfigurationForFinerUnit_ == lockOption &&
      !isStaleTrial(configurationForFinerUnit_, HBTimeScaleBase::tiers(), lockOption)) {
    return configurationForFinerUnit_;
  }
  configurationForFinerUnit_ = createNextFinerUnitConfigurationWithOptions(lockOption);
  optionsForConfigurationForFinerUnit_ = lockOption;
  return configurationForFinerUnit_;
}

Ref<HBTimeScaleBase> HBTimeScale::createNextFinerUnitConfigurationWithOptions(uint32_t options) {
  const Ref<NSArray> tiers = HBTimeScaleBase::tiers();
  const Ref<HBTimeScaleParameters> units = parameters();
  const uint64_t count = tiers->count();
  Ref<HBTimeScaleBase> best;
  double bestMinimum = 1e10;
  Ref<HBTimeScaleUnit> previousUnit;
  for (uint64_t i = 0; i < count; ++i) {
    const Ref<HBTimeScaleTier> tier = tierInList(tiers, i);
    const Ref<HBTimeScaleUnit> unit = tier->unit();
    const Ref<HBTimeScaleUnit> below = previousUnit;
    previousUnit = unit;
    if (isLockedForSwitching(tier, options)) continue;
    const Ref<HBTimeScaleUnit> finer = units->oneUnitFinerThanUnit(unit);
    if (finer->compare(unit) == NSOrderedSame) continue;  // already the finest unit
    if (below && below->distanceToUnit(finer) >= 0) continue;  // would reach the tier below

    // The run of tiers above that are each exactly one unit coarser moves down with it.
    uint64_t end = count;
    bool yieldsCandidate = true;
    Ref<HBTimeScaleUnit> running = unit;
    for (uint64_t k = i + 1; k < count; ++k) {
      const Ref<HBTimeScaleTier> above = tierInList(tiers, k);
      const int32_t distance = running->distanceToUnit(above->unit());
      if (distance >= 0) {
        end = k;
        break;
      }
      // Across a gap of two or more units the tiers above would no longer be dense.
      if (distance <= -2 || isLockedForSwitching(above, options)) {
        yieldsCandidate = false;
        break;
      }
      running = above->unit();
    }
    if (!yieldsCandidate) continue;

    const Ref<HBTimeScaleBase> candidate = copyBase();
    candidate->updateTiersFromIndexToIndexWithStartUnit(i, end, finer);
    const double minimum = candidate->minimalScaleOfClusterConfigurations();
    if (minimum < bestMinimum) {  // on equal minima the earlier tier wins
      best = candidate;
      bestMinimum = minimum;
    }
  }
  return best;
}

void HBTimeScale::applyConfiguration(const Ref<HBTimeScaleBase>& configuration) {
  groupLayoutWithOptionsChanges(0, [&] {
    const Ref<NSArray> trialTiers = configuration->tiers();
    for (uint64_t i = 0, n = trialTiers->count(); i < n; ++i) {
      trialTiers->objectAtIndex(i).as<OVTrialTimeScaleTier>()->applyConfiguration();
    }
    // The trial's tiers now match ours, so its configurations are ours too.
    setClusterConfigurations(configuration->clusterConfigurations());
  });
}
