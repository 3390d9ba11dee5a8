// HBTimeScaleBase: the common base of real and trial time scales: parameters, locality, tiers,
// scale and the cluster configurations the tiers can use.
#pragma once

#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"
#include "HBFoundation/TimeScale/HBTimeScaleBaseTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleLayoutOptions.h"
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <cstdint>
#include <functional>

class HBTimeScaleClusterConfiguration;
class HBTimeScaleUnit;

// Holds the tiers (tier 0 the primary, finest one; at most four) and works out, for their
// current units, the combinations of cluster sizes they can use, each with the minimal scale
// at which every tier's cells are wide enough; the layout applies the first one the scale
// reaches. The list is computed on demand and kept until a unit, style, the locality or the
// suggested cell width changes. Belongs to its owner's thread (the main thread for views).
// Subclasses answer timeScale: the real time scale itself, a trial time scale the real one.
class HBTimeScaleBase : public NSObject {
  HB_OBJECT(HBTimeScaleBase, NSObject)
public:
  // Makes the trial time scale copyBase returns, for the given real time scale. Installed
  // once by the trial time-scale class when it loads.
  using TrialTimeScaleFactory = std::function<Ref<HBTimeScaleBase>(const Ref<HBTimeScaleBase>& timeScale)>;
  // Returns the factory installed before, so a caller that swaps it can put it back.
  static TrialTimeScaleFactory setTrialTimeScaleFactory(TrialTimeScaleFactory factory);

  // Nil parameters: the default ones. No tiers; scale 0.
  Ref<HBTimeScaleBase> initWithParametersLocality(const Ref<HBTimeScaleParameters>& parameters,
                                                  const Ref<HBLocality>& locality);
  Ref<HBTimeScaleBase> init() { return nullptr; }  // not available

  // The real time scale; the base raises NSInvalidArgumentException (unrecognised selector).
  virtual Ref<HBTimeScaleBase> timeScale();
  // A trial time scale of timeScale() with this scale and a copy of every tier, in order.
  Ref<HBTimeScaleBase> copyBase();

  Ref<HBTimeScaleParameters> parameters() const { return parameters_; }
  Ref<HBLocality> locality() const { return locality_; }
  // Another object flushes every tier's formatter and labels and the cluster configurations.
  virtual void setLocality(const Ref<HBLocality>& locality);
  Ref<NSArray> tiers() const;  // objects adopting HBTimeScaleBaseTier
  double scale() const { return scale_; }
  virtual void setScale(double scale) { scale_ = scale; }  // stores only; the real time scale reacts

  // MARK: Hooks called by the tiers
  // Both invalidate the cluster configurations; the real time scale also notes the change.
  virtual void willChangeUnitOfTier(const Id& tier);
  virtual void willChangeStyleOfTier(const Id& tier);
  virtual void willChangeClusterSizeOfTier(const Id& tier);  // nothing here

  // Tiers first … end - 1 get the unit (then each time the next coarser one) and cluster size 1.
  void updateTiersFromIndexToIndexWithStartUnit(uint64_t first, uint64_t end, const Ref<HBTimeScaleUnit>& unit);
  // The seconds one unit shows: the mapping delegate's answer (it hides non-working time),
  // else the unit's nominal seconds.
  double adjustedSecondsPerUnitForTiersAndClusterSizes(const Ref<HBTimeScaleUnit>& unit, const Ref<NSArray>& tiers,
                                                       const int64_t* clusterSizes);
  // Answered by the real time scale through its mapping delegate; false here (no delegate).
  virtual bool adjustedSecondsPerUnitFromMappingDelegate(HBTimeScaleBase* base, const Ref<HBTimeScaleUnit>& unit,
                                                         const Ref<NSArray>& tiers, const int64_t* clusterSizes,
                                                         double* seconds);

  // MARK: Cluster configurations
  // Cached; worked out for HBTimeScaleFlavorPreferred when there is none. By descending
  // minimal scale: the first has the smallest clusters, the last needs the smallest scale.
  Ref<NSArray> clusterConfigurations();
  Ref<NSArray> determineClusterConfigurationsForFlavor(int32_t flavor);
  double minimalScaleOfClusterConfigurations();  // of the last configuration; 0 without one
  uint64_t indexOfCurrentClusterConfiguration();  // NSNotFound when none matches
  bool matchesClusterConfiguration(const Ref<HBTimeScaleClusterConfiguration>& configuration);
  void applyClusterConfiguration(const Ref<HBTimeScaleClusterConfiguration>& configuration);
  // With a positive scale, applies the first configuration whose minimal scale it reaches;
  // otherwise, or when the scale reaches none, the sizes stay.
  void validateClusterSizes();
  void invalidateClusterConfigurations() { clusterConfigurations_ = nullptr; }
  // Takes over configurations worked out elsewhere for the same units and cell widths (a
  // trial's, when the real time scale applies it).
  void setClusterConfigurations(const Ref<NSArray>& configurations) { clusterConfigurations_ = configurations; }
  virtual void invalidateSuggestedCellWidth();  // the first tier's delegate cell width

  // MARK: Life cycle and debugging
  virtual void dispose() {}
  void dumpDescription();
  virtual void dumpProperties() {}
  void dumpDescriptionOfClusterConfigurations(const Ref<NSArray>&) {}  // writes nothing

protected:
  HBTimeScaleBase() = default;
  // The tiers the time scale and the trial time scale add to and remove from.
  Ref<NSMutableArray> mutableTiers() const { return tiers_; }

private:
  static ProtoRef<HBTimeScaleBaseTier> tierAt(const Ref<NSArray>& tiers, uint64_t index);

  Ref<HBTimeScaleParameters> parameters_;
  Ref<HBLocality> locality_;
  Ref<NSMutableArray> tiers_;
  Ref<NSArray> clusterConfigurations_;  // nil until asked and after invalidation
  double scale_ = 0;
};
