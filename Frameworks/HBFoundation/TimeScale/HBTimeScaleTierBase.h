// HBTimeScaleTierBase: what a tier of a time scale shares with its trial copy: owner, unit,
// style, cluster size, unit lock, the label formatter and the cached cell widths.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/Ref.h"
#include "HBFoundation/TimeScale/HBTimeScaleBaseTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleLayoutOptions.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"

#include <QString>

#include <cstdint>
#include <functional>

class HBDateDisplayFormatter;
class HBTimeScaleBase;
class HBTimeScaleTier;
class HBTimeScaleUnit;
class HBTimeScaleUnitStyle;
class NSArray;

// The owner is held weakly; a tier whose owner is gone answers nil and zero values. The
// formatter and the cell widths are caches recomputed on next use. Main thread only.
class HBTimeScaleTierBase : public NSObject, virtual public HBTimeScaleBaseTier {
  HB_OBJECT(HBTimeScaleTierBase, NSObject)
public:
  // Makes the trial tier copyBaseWithTimeScaleBase returns: owned by the trial time scale, for
  // the real tier. Installed once by the trial tier class when it loads.
  using TrialTierFactory =
      std::function<Ref<HBTimeScaleTierBase>(HBTimeScaleBase* trialTimeScale, const Ref<HBTimeScaleTier>& tier)>;
  static void setTrialTierFactory(TrialTierFactory factory);

  // The delegate cell width starts at -1 (to be asked).
  Ref<HBTimeScaleTierBase> initWithTimeScaleBase(HBTimeScaleBase* timeScale);
  Ref<HBTimeScaleTierBase> init() { return nullptr; }  // a tier needs its owner

  Ref<HBTimeScaleBase> timeScale() const { return timeScale_.lock(); }
  // The real tier: a tier answers itself, a trial tier the tier it copies; nil here.
  virtual Ref<HBTimeScaleTier> tier() { return nullptr; }

  // MARK: Identity and neighbours
  uint64_t index() const;  // in the owner's tiers, by identity; NSNotFound once removed
  bool isPrimary() const;
  Ref<HBTimeScaleTierBase> previousTier() const;
  Ref<HBTimeScaleTierBase> nextTier() const;
  QString description() const override;
  void dumpDescription() override {}

  // MARK: Unit, style and cluster size
  Ref<HBTimeScaleUnit> unit() override { return unit_; }
  void setUnit(const Ref<HBTimeScaleUnit>& unit) override;
  Ref<HBTimeScaleUnitStyle> style() const { return style_; }
  virtual void setStyle(const Ref<HBTimeScaleUnitStyle>& style);
  int64_t clusterSize() override { return clusterSize_; }
  void setClusterSize(int64_t clusterSize) override;
  double clusterExtent() const;  // nominal seconds per cell
  bool isUnitLocked() const { return isUnitLocked_; }
  virtual void setIsUnitLocked(bool locked) { isUnitLocked_ = locked; }

  // MARK: Labels
  Ref<HBDateDisplayFormatter> formatter();  // prepared by the real time scale when invalid
  bool formatterIsValid() const { return formatterIsValid_; }
  bool labelsDependOnTimeRange() const;
  Ref<NSArray> maximumLabelWidthStrings();
  void flushFormatter() override;
  void flush() override {}
  virtual void didChangeLabels() {}

  // MARK: Cell widths
  double cellWidthForLabels();
  void setCellWidthForLabels(double width) { cellWidthForLabels_ = width; }
  void invalidateCellWidthForLabels() { cellWidthForLabels_ = 0; }
  double delegateCellWidth();
  void setDelegateCellWidth(double width) { delegateCellWidth_ = width; }
  bool delegateCellWidthIsMinimum() const { return delegateCellWidthIsMinimum_; }
  void setDelegateCellWidthIsMinimum(bool isMinimum) { delegateCellWidthIsMinimum_ = isMinimum; }
  void invalidateDelegateCellWidth() override;
  double cellWidthForFlavor(int32_t flavor) override;

  // A trial tier of the real tier for the trial time scale, with this tier's state.
  Id copyBaseWithTimeScaleBase(HBTimeScaleBase* base) override;

protected:
  HBTimeScaleTierBase() = default;

  WeakRef<HBTimeScaleBase> timeScale_;
  Ref<HBTimeScaleUnit> unit_;
  Ref<HBTimeScaleUnitStyle> style_;
  int64_t clusterSize_ = 0;
  bool isUnitLocked_ = false;
  Ref<HBDateDisplayFormatter> formatter_;
  bool formatterIsValid_ = false;
  double cellWidthForLabels_ = 0;
  double delegateCellWidth_ = -1.0;
  bool delegateCellWidthIsMinimum_ = false;
};
