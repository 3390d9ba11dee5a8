// HBTimeScaleUnit: one calendar unit of the time scale, with its label styles, cluster sizes and
// calendar arithmetic.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugSwitch.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"

#include <QString>

#include <cstdint>

class HBTimeScaleClusterInfo;
class HBTimeScaleParameters;
class HBTimeScaleSnappingInfo;
class NSCalendar;
class NSDate;
class NSDictionary;

// When set, switchClusterSize answers the value stored in the parameters; otherwise it is
// worked out from the cluster sizes. Bound to the time-scale debug option of the same name.
HB_DEBUG_SWITCH_DECLARE(HBTimeScaleUseSwitchClusterSize);

// How dateByRoundingDateWithClusterSizeUsingCalendarRoundingDirection rounds.
enum HBTimeScaleRoundingDirection : int32_t {
  HBTimeScaleRoundingDirectionDown = 0,
  HBTimeScaleRoundingDirectionUp = 1,
  HBTimeScaleRoundingDirectionNearest = 2,
};

// A unit of the time scale's tiers: minutes, hours, days, weeks, months, quarters or years (the
// duration units 2 to 8; 1 is seconds). Read from a unit dictionary of the time-scale
// parameters resource; errors in it are programming errors and fail assertions. Immutable
// after initialisation and the wake-up, so any thread may use a shared one; copy() is itself.
class HBTimeScaleUnit : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBTimeScaleUnit, NSObject)
public:
  Ref<HBTimeScaleUnit> initWithDictionary(const Ref<NSDictionary>& dictionary);
  // Passes the parameters to every cluster info, which resolve their snapping units.
  void wakeUpWithTimeScaleParameters(HBTimeScaleParameters* parameters);

  QString unlocalizedTitle() const { return unlocalizedTitle_; }  // localised under "timescale." + title
  int32_t durationUnit() const { return durationUnit_; }
  double secondsPerUnit() const { return secondsPerUnit_; }  // nominal
  bool hasVariableLength() const { return hasVariableLength_; }

  // MARK: Styles
  Ref<NSArray> styles() const { return styles_; }  // HBTimeScaleUnitStyle, in resource order
  Ref<HBTimeScaleUnitStyle> defaultStyleElse() const { return defaultStyleElse_; }
  Ref<HBTimeScaleUnitStyle> defaultStyleIfLargest() const { return defaultStyleIfLargest_; }
  Ref<HBTimeScaleUnitStyle> defaultStyleIfPrimary() const { return defaultStyleIfPrimary_; }
  Ref<HBTimeScaleUnitStyle> standaloneStyle() const { return standaloneStyle_; }
  // A string names a style by identifier, anything else (nil included, as 0) by index; a
  // reference to no style fails an assertion.
  Ref<HBTimeScaleUnitStyle> resolvePListStyleReference(const Id& reference) const;
  Ref<HBTimeScaleUnitStyle> styleWithIdentifier(const QString& identifier) const;  // the first, or nil
  // Tier 0 is primary, tier count - 1 the largest (primary wins for a single tier).
  Ref<HBTimeScaleUnitStyle> defaultStyleForTierIndexTierCount(uint64_t index, uint64_t count) const;
  // "…FromStart" styles stand alone as "longFromStart", "…FromEnd" as "longFromEnd" when the
  // unit has that style; everything else as standaloneStyle.
  Ref<HBTimeScaleUnitStyle> standaloneStyleForTierStyle(const Ref<HBTimeScaleUnitStyle>& style) const;

  // MARK: Calendar arithmetic
  // Down: the start of the unit (of the cluster, for minutes and hours) that holds the date.
  // Nearest: the same for the date moved forwards by half a nominal cluster. Up: the first
  // such start at or after the date. Seconds are always dropped; weeks start on the
  // calendar's first weekday whatever the cluster size. Nil for a nil date or calendar.
  Ref<NSDate> dateByRoundingDateWithClusterSizeUsingCalendarRoundingDirection(const Ref<NSDate>& date,
                                                                              int64_t clusterSize,
                                                                              const Ref<NSCalendar>& calendar,
                                                                              int32_t direction) const;
  // The date plus n units by the calendar (a week is 7 days, a quarter 3 months); seconds
  // leave the date as it is. Nil for a nil date or calendar.
  Ref<NSDate> dateByAddingToDateUsingCalendar(int64_t count, const Ref<NSDate>& date,
                                              const Ref<NSCalendar>& calendar) const;

  // MARK: Cluster sizes
  // An NSArray of HBTimeScaleClusterInfo in ascending size, or a single HBTimeScaleClusterInfo.
  Id clusterInfos() const { return clusterInfos_; }
  uint64_t numberOfClusterSizes() const;
  Ref<HBTimeScaleClusterInfo> clusterInfoAtIndex(uint64_t index) const;  // NSRangeException beyond the end
  Ref<HBTimeScaleClusterInfo> clusterInfoForClusterSize(int64_t clusterSize) const;  // the first, or nil
  bool clusterInfosContainClusterSize(int64_t clusterSize) const;
  // The fine snapping info for a coarseness other than 0, else the regular one; nil when the
  // unit has no such cluster size.
  Ref<HBTimeScaleSnappingInfo> snappingInfoForClusterSizeCoarseness(int64_t clusterSize, int64_t coarseness) const;
  int64_t defaultClusterSize() const { return defaultClusterSize_; }
  // The stored value under HBTimeScaleUseSwitchClusterSize; otherwise 1 for fewer than two
  // cluster sizes, else the largest.
  int64_t switchClusterSize() const;
  int64_t maximalClusterSize() const { return maximalClusterSize_; }

  // MARK: Order
  NSComparisonResult compare(const Id& other) override;  // by duration unit; other a unit
  int32_t distanceToUnit(const Ref<HBTimeScaleUnit>& other) const { return durationUnit_ - other->durationUnit_; }

  QString description() const override;  // "HBTimeScaleUnit for Days"
  Id copyWithZone(void*) const override { return Id(const_cast<HBTimeScaleUnit*>(this)); }

protected:
  HBTimeScaleUnit() = default;

private:
  Ref<NSDate> startOfUnitHoldingDate(const Ref<NSDate>& date, int64_t clusterSize,
                                     const Ref<NSCalendar>& calendar) const;
  void readStyles(const Ref<NSDictionary>& dictionary);
  void readClusterInfos(const Ref<NSDictionary>& dictionary);

  QString unlocalizedTitle_;
  int32_t durationUnit_ = 0;
  double secondsPerUnit_ = 0;
  bool hasVariableLength_ = false;
  Ref<NSArray> styles_;
  Ref<HBTimeScaleUnitStyle> defaultStyleElse_;
  Ref<HBTimeScaleUnitStyle> defaultStyleIfLargest_;
  Ref<HBTimeScaleUnitStyle> defaultStyleIfPrimary_;
  Ref<HBTimeScaleUnitStyle> standaloneStyle_;
  Id clusterInfos_;  // see clusterInfos()
  int64_t defaultClusterSize_ = 1;
  int64_t switchClusterSize_ = 1;  // as stored; see switchClusterSize()
  int64_t maximalClusterSize_ = 1;
};
