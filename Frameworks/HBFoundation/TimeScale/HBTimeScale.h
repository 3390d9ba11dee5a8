// HBTimeScale: the horizontal time axis of time-based charts: time range, time map and scale,
// margins, the tier list, snapping and the grouped layout updates.
#pragma once

#include "HBFoundation/GCD/HBDispatchObserver.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"
#include "HBFoundation/Platform/Runtime/Ref.h"
#include "HBFoundation/TimeScale/HBTimeMap.h"
#include "HBFoundation/TimeScale/HBTimeMapping.h"
#include "HBFoundation/TimeScale/HBTimeScaleBase.h"
#include "HBFoundation/TimeScale/HBTimeScaleLayoutOptions.h"

#include <cstdint>
#include <functional>

class HBDateDisplayFormatter;
class HBTimeMap;
class HBTimeScale;
class HBTimeScaleTier;
class HBTimeScaleTierBase;
class HBTimeScaleUnit;
class HBTimeScaleUnitStyle;
class HBValueType;
class NSArray;
class NSDate;
class OVTrialTimeScale;

// The position answered for a date the time map cannot map.
inline constexpr double OVNilPosition = 1e10;
// The origin of a time scale that has none yet (seconds since the reference date).
inline constexpr double HBTimeScaleUnsetOrigin = -2251799813685248.0;  // -2^51

// What a time scale asks of and tells its delegate. Every operation is optional: a delegate
// registers the selector named beside each one it answers with HB_MARKER (or HB_METHOD) in
// its class body; the time scale asks only those. The defaults are never called.
class HBTimeScaleDelegate {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBTimeScaleDelegate() = default;

  // One report of extra margins: the extra start margin (points) counted from its origin date
  // and the extra end margin counted to its origin date; a nil origin skips that side.
  using ExtraMarginsBlock =
      HB::FunctionRef<void(const Ref<NSDate>& startOrigin, double startMargin, const Ref<NSDate>& endOrigin,
                           double endMargin)>;

  // "timeScale:getTimeRangeStart:startIsConstrained:end:endIsConstrained:"
  virtual void timeScaleGetTimeRangeStartStartIsConstrainedEndEndIsConstrained(const Ref<HBTimeScale>&,
                                                                               Ref<NSDate>* start,
                                                                               bool* startIsConstrained,
                                                                               Ref<NSDate>* end,
                                                                               bool* endIsConstrained) {}
  // "timeScale:widthFromMaximumWidthStrings:forTier:": the strings are single strings or lists
  // of alternative strings; the result is a width in points.
  virtual double timeScaleWidthFromMaximumWidthStringsForTier(const Ref<HBTimeScale>&, const Ref<NSArray>& strings,
                                                              const Ref<HBTimeScaleTier>& tier) {
    return 0;
  }
  // "timeScale:suggestedCellWidthForDurationLimit:isMinimum:"
  virtual double timeScaleSuggestedCellWidthForDurationLimitIsMinimum(const Ref<HBTimeScale>&, double durationLimit,
                                                                      bool* isMinimum) {
    return 0;
  }
  // "updateGivenMarginsOfTimeScale:": the delegate sets the given margins.
  virtual void updateGivenMarginsOfTimeScale(const Ref<HBTimeScale>&) {}
  // "timeScale:sendExtraMarginsToBlock:": calls the block zero or more times.
  virtual void timeScaleSendExtraMarginsToBlock(const Ref<HBTimeScale>&, ExtraMarginsBlock block) {}
  // "didChangeCellDurationOfPrimaryTierOfTimeScale:"
  virtual void didChangeCellDurationOfPrimaryTierOfTimeScale(const Ref<HBTimeScale>&) {}
  // "changedSettingsOfTimeScale:"
  virtual void changedSettingsOfTimeScale(const Ref<HBTimeScale>&) {}
};

// Supplies the time map and scale factor of a time scale and the visible seconds of units.
// The first three operations are required; "willChangeTiersOfTimeScale:" is optional and
// asked only when registered (HB_MARKER or HB_METHOD).
class HBTimeScaleMappingDelegate {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBTimeScaleMappingDelegate() = default;

  // "timeScale:getTimeMap:andScaleFactor:": the outs start as nil and 0.
  virtual void timeScaleGetTimeMapAndScaleFactor(const Ref<HBTimeScale>&, ProtoRef<HBTimeMapping>* timeMap,
                                                 double* scaleFactor) = 0;
  // "timeScale:adjustedSecondsPerUnit:forTiers:andClusterSizes:": the seconds of the unit that
  // show for those tiers and cluster sizes (one size per tier).
  virtual double timeScaleAdjustedSecondsPerUnitForTiersAndClusterSizes(const Ref<HBTimeScale>&,
                                                                        const Ref<HBTimeScaleUnit>& unit,
                                                                        const Ref<NSArray>& tiers,
                                                                        const int64_t* clusterSizes) = 0;
  // "timeScale:regularVisibleSecondsPerUnit:": the seconds of one unit that are regularly visible.
  virtual double timeScaleRegularVisibleSecondsPerUnit(const Ref<HBTimeScale>&, const Ref<HBTimeScaleUnit>& unit) = 0;
  // "willChangeTiersOfTimeScale:": before the tiers' units or cluster sizes change.
  virtual void willChangeTiersOfTimeScale(const Ref<HBTimeScale>&) {}
};

// Turns dates into horizontal positions in points and back through a time map that may hide
// time: positions are proportional to the map's net time. Holds the time range, the scale
// (points per second of mapped time divided by the scale factor), the margins, an origin (the
// date at position 0) and up to four tiers, tier 0 the primary (finest) one. A passive model:
// subclasses in views override the hooks to redraw. Becomes operational lazily: the first use
// of a range date, the scale, the origin or the primary tier asks the delegate for the range;
// the first use of the time map asks the mapping delegate. Every change runs inside a grouped
// layout update, whose end brings the layout up to date and sends the change notifications
// ("pointsPerSecond", "tiers"; the tiers send "unit", "style", "clusterSize"). Main thread only.
class HBTimeScale : public HBTimeScaleBase {
  HB_OBJECT(HBTimeScale, HBTimeScaleBase)
public:
  struct ClassMethods : HBTimeScaleBase::ClassMethods {
    Ref<HBValueType> showsCurrentTimeValueType();  // the shared HBBoolValueType
    // "pointsPerSecond" and "tiers" are announced at the end of a layout update, by hand.
    bool automaticallyNotifiesObserversOfPointsPerSecond() { return false; }
    bool automaticallyNotifiesObserversOfTiers() { return false; }
  };

  // MARK: Creation
  // Nil parameters: the default ones. The origin starts unset and the character width hint 7.
  Ref<HBTimeScale> initWithParametersLocality(const Ref<HBTimeScaleParameters>& parameters,
                                              const Ref<HBLocality>& locality);
  Ref<HBTimeScale> init() { return nullptr; }  // not available
  void dispose() override;                      // ends both time map observations
  Ref<HBTimeScaleBase> timeScale() override { return Ref<HBTimeScaleBase>(this); }
  void dumpProperties() override;
  bool isFullyOperational() const;  // read from the fields, without requests

  // MARK: Delegates (held weakly)
  ProtoRef<HBTimeScaleDelegate> delegate() const;
  void setDelegate(const Id& delegate);
  ProtoRef<HBTimeScaleMappingDelegate> mappingDelegate() const;
  void setMappingDelegate(const Id& mappingDelegate);

  // MARK: Time range
  void setTimeRangeFromTo(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate);
  Ref<NSDate> startDate();  // requests the range when a date is missing
  Ref<NSDate> endDate();
  Ref<NSDate> realStartDate() const { return realStartDate_; }
  Ref<NSDate> realEndDate() const { return realEndDate_; }
  bool hasTimeRange() const { return startDate_ && endDate_; }
  virtual bool canCalculateLayout() { return hasTimeRange(); }
  // Asks the delegate; raises NSInternalInconsistencyException "Time scale needs a time range
  // to operate" when a date is still missing afterwards.
  void requestTimeRange();
  void ensureTimeRange();
  void ensureTimeRangeAndScale();
  void ensureFullyOperational();
  Ref<NSDate> earliestDate();  // the start date moved back by the start margin
  Ref<NSDate> latestDate();    // the end date moved on by the end margin
  bool startDateIsConstrained() const { return startDateIsConstrained_; }
  virtual void setStartDateIsConstrained(bool constrained) { startDateIsConstrained_ = constrained; }
  bool endDateIsConstrained() const { return endDateIsConstrained_; }
  virtual void setEndDateIsConstrained(bool constrained) { endDateIsConstrained_ = constrained; }
  // Hooks around a change of the range; here they open and close a layout update. Overrides
  // call these.
  virtual void willChangeTimeRange();
  virtual void didChangeTimeRange();

  // MARK: Time map
  ProtoRef<HBTimeMapping> timeMap();  // set up on first use
  double scaleFactor();
  bool timeMapAndScaleFactorAreValid() const { return timeMapAndScaleFactorAreValid_; }
  virtual void invalidateTimeMap();
  void setupTimeMapAndScaleFactor();
  void setTimeMapAndScaleFactor(const ProtoRef<HBTimeMapping>& timeMap, double scaleFactor);
  Ref<HBTimeMap> workingTimeMap() const { return workingTimeMap_; }
  void setWorkingTimeMap(const Ref<HBTimeMap>& workingTimeMap);
  // The time map in effect, then the working time map; no set-up.
  virtual void enumerateTimeMapsUsingBlock(HB::FunctionRef<void(const ProtoRef<HBTimeMapping>&, bool& stop)> block);
  void willFlushTimeMap(const Id& timeMap);
  double regularVisibleSecondsPerUnit(const Ref<HBTimeScaleUnit>& unit);

  // MARK: Scale and widths
  double directScale() const { return HBTimeScaleBase::scale(); }
  double scale();  // requests the range first while no scale is set
  void setScale(double scale) override;
  double pointsPerSecond();
  double totalWidth();
  double totalWidthWithTimeMapPointsPerSecond(const ProtoRef<HBTimeMapping>& timeMap, double pointsPerSecond);
  Ref<NSNumber> givenTotalWidth() const { return givenTotalWidth_; }
  void setGivenTotalWidth(const Ref<NSNumber>& givenTotalWidth);
  virtual double horizontalPadding() { return 0; }

  // MARK: Dates and positions
  double origin();  // requests the range first while unset
  void setOrigin(double origin) { origin_ = origin; }
  virtual void resetOrigin();
  double dateToPos(const Ref<NSDate>& date);
  double dateToPosScale(const Ref<NSDate>& date, double scale);
  double dateToPosTimeMapPointsPerSecond(const Ref<NSDate>& date, const ProtoRef<HBTimeMapping>& timeMap,
                                         double pointsPerSecond);
  double distanceBetweenDateAndDate(const Ref<NSDate>& date1, const Ref<NSDate>& date2);
  Ref<NSDate> posToDatePreferEndDate(double position, bool preferEndDate);
  Ref<NSDate> posToDate(double position) { return posToDatePreferEndDate(position, false); }

  // MARK: Snapping
  Ref<NSDate> dateBySnappingDateWithCoarsenessPreferLaterDate(const Ref<NSDate>& date, int64_t coarseness,
                                                              bool preferLaterDate);
  Ref<NSDate> dateByRoundingDateToUnitWithClusterSizePreferLaterDate(const Ref<NSDate>& date,
                                                                     const Ref<HBTimeScaleUnit>& unit,
                                                                     int64_t clusterSize, bool preferLaterDate);

  // MARK: Tiers
  Ref<NSArray> tiers();  // creates the standard tiers when there are none
  Ref<HBTimeScaleTier> primaryTier();
  Ref<HBTimeScaleUnit> primaryUnit();
  virtual Ref<HBTimeScaleTier> newTimeScaleTier();
  void createStandardTiers();
  Ref<HBTimeScaleTier> addTierWithUnitStyleAtIndex(const Ref<HBTimeScaleUnit>& unit,
                                                   const Ref<HBTimeScaleUnitStyle>& style, uint64_t index);
  Ref<HBTimeScaleTier> addTierWithUnitStyle(const Ref<HBTimeScaleUnit>& unit, const Ref<HBTimeScaleUnitStyle>& style);
  Ref<HBTimeScaleTier> newTier();
  void removeTier(const Ref<HBTimeScaleTier>& tier);
  bool mayAddATier();
  bool mayRemoveATier();
  bool areTierUnitsDense();
  virtual void willChangeTiers();
  void didChangeCellDurationOfTier(const Ref<HBTimeScaleTierBase>& tier);
  Ref<NSArray> selection();
  void setSelectionToTiersAnimate(const Ref<NSArray>& tiers, bool animate);
  // The label formatter of a tier, made or reused (not copied) and set up for the unit, style
  // and cluster size over the time range.
  Ref<HBDateDisplayFormatter> preparedFormatterWithUnitStyleClusterSize(const Ref<HBDateDisplayFormatter>& formatter,
                                                                         const Ref<HBTimeScaleUnit>& unit,
                                                                         const Ref<HBTimeScaleUnitStyle>& style,
                                                                         int64_t clusterSize);

  // MARK: Settings
  bool showsCurrentTime() const { return showsCurrentTime_; }
  virtual void setShowsCurrentTime(bool showsCurrentTime);
  void didChangeSettings();
  virtual void settingsChanged();
  void setLocality(const Ref<HBLocality>& locality) override;
  Ref<NSArray> timeScaleTierSettings();  // immutable HBTimeScaleTierSettings, one per tier
  void applyTimeScaleTierSettings(const Ref<NSArray>& settings);

  // MARK: Hooks for subclasses (nothing here)
  virtual void willChangeDateToPositionMapping() {}
  virtual void prepareForChangeIncludingTiers(bool includingTiers) {}
  virtual void willChangeTierContents() {}
  virtual void didChangeTierContents() {}
  virtual void willChangeMargins() {}
  virtual void didChangeMargins() {}
  virtual void marginsDidBecomeInvalid() {}

  // MARK: Margins
  double startMargin() const { return startMargin_; }
  double endMargin() const { return endMargin_; }
  double givenStartMargin() const { return givenStartMargin_; }
  double givenEndMargin() const { return givenEndMargin_; }
  void setGivenStartMargin(double margin);
  void setGivenEndMargin(double margin);
  bool marginsAreValid() const { return marginsAreValid_; }
  void invalidateMargins();
  void ensureValidMargins();
  void doEnsureValidMargins();
  void validateMargins();
  void doValidateMargins();
  void doUpdateGivenMargins() { updateGivenMargins(); }
  virtual void updateGivenMargins();
  virtual void sendExtraMarginsToBlock(HBTimeScaleDelegate::ExtraMarginsBlock block);
  void updateStartMarginEndMarginWithExtraStartMarginOriginExtraStartMarginExtraEndMarginOriginExtraEndMargin(
      double& startMargin, double& endMargin, const Ref<NSDate>& extraStartMarginOrigin, double extraStartMargin,
      const Ref<NSDate>& extraEndMarginOrigin, double extraEndMargin);
  virtual void setStartMarginEndMargin(double startMargin, double endMargin);
  bool marginUpdateDisabled() const { return marginUpdateDisabled_; }
  void setMarginUpdateDisabled(bool disabled);

  // MARK: Grouped layout updates
  void groupLayoutWithOptionsChanges(uint32_t options, HB::FunctionRef<void()> changes);
  void beginLayoutUpdateWithOptions(uint32_t options);
  void endLayoutUpdate();
  bool inLayoutUpdate() const { return layoutUpdateLevel_ > 0; }
  uint32_t layoutUpdateOptions() const { return layoutUpdateOptions_; }
  void layoutUpdateChangesTierContents();
  // Marks a pending did-change notification (1 tier contents, 2 "pointsPerSecond", 4 "tiers");
  // the first mark of "pointsPerSecond" or "tiers" in an update sends the will-change.
  void addPendingChangeNotification(int32_t mark);
  void willChangeUnitOfTier(const Id& tier) override;
  void willChangeStyleOfTier(const Id& tier) override;
  void willChangeClusterSizeOfTier(const Id& tier) override;
  void sendPendingChangeNotifications();
  void didChangeCellDurationOfPrimaryTier();

  // MARK: Layout
  void updateLayoutWithOptions(uint32_t options);
  bool useCoarserUnitForTierIndexWithOptions(uint64_t index, uint32_t options);
  // Trial time scales (OVTrialTimeScale), held as their base so this header needs no trial class.
  Ref<HBTimeScaleBase> nextFinerUnitConfigurationWithOptions(uint32_t options);
  Ref<HBTimeScaleBase> createNextFinerUnitConfigurationWithOptions(uint32_t options);
  void applyConfiguration(const Ref<HBTimeScaleBase>& configuration);
  double minimalScaleForFlavor(int32_t flavor);
  bool getMinimumScale(double* minimum);
  bool getMaximumScale(double* maximum);
  bool mayZoomIn();
  bool mayZoomOut();
  void zoomIn();
  void zoomOut();
  double initialScaleWithMinimum(double minimum);
  // Fits the scale so that the dates with their margins fill the width; the calculator
  // delivers the given start and end margins.
  bool updateLayoutForTotalWidthWithStartDateEndDateIncludeExtraMarginsOutStartMarginOutEndMarginGivenMarginsCalculator(
      double width, const Ref<NSDate>& startDate, const Ref<NSDate>& endDate, bool includeExtraMargins,
      double* outStartMargin, double* outEndMargin,
      const std::function<void(double& givenStartMargin, double& givenEndMargin)>& givenMarginsCalculator);
  void updateLayoutForTotalWidthWithEmptyTimeRange();

  // MARK: Cell widths
  double widthFromMaximumWidthStringsForTier(const Ref<NSArray>& strings, const Ref<HBTimeScaleTierBase>& tier);
  double fallbackWidthFromMaximumWidthStrings(const Ref<NSArray>& strings);
  double labelCharacterWidthHint() const { return labelCharacterWidthHint_; }
  void setLabelCharacterWidthHint(double hint) { labelCharacterWidthHint_ = hint; }
  void invalidateWidthFromMaximumWidthStringsForTier(const Ref<HBTimeScaleTierBase>& tier);
  double delegateSuggestionForCellWidthWithUnitIsMinimum(const Ref<HBTimeScaleUnit>& unit, bool* isMinimum);
  void invalidateSuggestedCellWidth() override;

  // MARK: Cluster configurations through the mapping delegate
  bool adjustedSecondsPerUnitFromMappingDelegate(HBTimeScaleBase* base, const Ref<HBTimeScaleUnit>& unit,
                                                 const Ref<NSArray>& tiers, const int64_t* clusterSizes,
                                                 double* seconds) override;

protected:
  HBTimeScale() = default;

private:
  void observeWillFlushOfTimeMap(const Id& timeMap, Ref<HBDispatchObserver>& observer);
  Ref<HBTimeScaleTier> tierAtIndex(uint64_t index);

  // Time range
  Ref<NSDate> startDate_, endDate_;
  Ref<NSDate> realStartDate_, realEndDate_;
  bool startDateIsConstrained_ = false;
  bool endDateIsConstrained_ = false;
  // Time map
  ProtoRef<HBTimeMapping> timeMap_;
  double scaleFactor_ = 0;
  bool timeMapAndScaleFactorAreValid_ = false;
  Ref<HBDispatchObserver> timeMapObserver_;
  Ref<HBDispatchObserver> workingTimeMapObserver_;
  Ref<HBTimeMap> workingTimeMap_;
  // Positions
  double origin_ = HBTimeScaleUnsetOrigin;
  double startMargin_ = 0, endMargin_ = 0;
  double givenStartMargin_ = 0, givenEndMargin_ = 0;
  bool marginsAreValid_ = false;
  bool marginUpdateDisabled_ = false;
  Ref<NSNumber> givenTotalWidth_;
  bool showsCurrentTime_ = false;
  // Delegates
  WeakRef<NSObject> delegate_;
  WeakRef<NSObject> mappingDelegate_;
  double labelCharacterWidthHint_ = 7.0;
  // Layout
  Ref<HBTimeScaleBase> configurationForFinerUnit_;  // an OVTrialTimeScale
  uint32_t optionsForConfigurationForFinerUnit_ = 0;
  int32_t layoutUpdateLevel_ = 0;
  uint32_t layoutUpdateOptions_ = 0;
  double layoutUpdateOldMinimalScale_ = 0;
  double layoutUpdateScaleRatio_ = 0;
  Ref<HBTimeScaleTier> layoutUpdateTierWithChangedUnit_;
  int32_t layoutUpdatePendingChangeNotifications_ = 0;
  bool layoutUpdateChangesSettings_ = false;
};
