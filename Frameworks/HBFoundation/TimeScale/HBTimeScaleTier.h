// HBTimeScaleTier: one row of a time scale: cells of whole units with date labels, the styles
// chosen per unit, the inspector's flags, grouped change notifications, and the calendar
// arithmetic and enumerations of cells and units that views draw with.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/TimeScale/HBTimeScaleTierBase.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class HBTimeScale;
class HBValueType;
class NSCalendar;
class NSDate;
class HBTimeScaleUnit;
class HBTimeScaleUnitStyle;

// Unit, style and cluster size changes mark pending did-change notifications ("unit", "style",
// "clusterSize"); the first mark in an update sends the will-change at once, the did-change
// follows at the end of the owner's layout update (sendPendingDidChangeNotifications).
class HBTimeScaleTier : public HBTimeScaleTierBase {
  HB_OBJECT(HBTimeScaleTier, HBTimeScaleTierBase)
public:
  struct ClassMethods : HBTimeScaleTierBase::ClassMethods {
    bool automaticallyNotifiesObserversOfUnit() { return false; }
    bool automaticallyNotifiesObserversOfStyle() { return false; }
    bool automaticallyNotifiesObserversOfClusterSize() { return false; }
    Ref<HBValueType> styleValueType();             // the shared HBTimeScaleUnitStyleValueType
    Ref<HBValueType> isUnitLockedValueType();      // the shared HBBoolValueType
    Ref<HBValueType> showsCurrentUnitValueType();  // the shared HBBoolValueType
  };

  // Pending did-change notifications.
  enum : uint32_t { kPendingUnit = 1, kPendingStyle = 2, kPendingClusterSize = 4 };

  // A cell: its start and end date and positions; set stop to end the enumeration.
  using CellBlock = HB::FunctionRef<void(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate, double startPos,
                                         double endPos, bool& stop)>;
  using UnitBlock = HB::FunctionRef<void(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate, bool& stop)>;
  using DateToPosConverter = HB::FunctionRef<double(const Ref<NSDate>& date)>;
  using HiddenTimeSkipper = std::function<Ref<NSDate>(const Ref<NSDate>& date)>;  // may be empty

  Ref<HBTimeScaleTier> initWithTimeScale(HBTimeScale* timeScale);

  Ref<HBTimeScale> timeScale() const;
  Ref<HBTimeScaleTier> tier() override { return Ref<HBTimeScaleTier>(this); }

  // MARK: Inspector
  Ref<HBValueType> unitValueType() const;  // the owner's parameters' unit value type
  // Bit 0 editable, bit 1 hidden; the description is left untouched.
  int64_t presentationModeForUnitDescription(QString* description) const;
  int64_t presentationModeForIsUnitLockedDescription(QString* description) const;

  // MARK: Unit, style and cluster size (grouped in the owner's layout update)
  void setupWithUnitStyle(const Ref<HBTimeScaleUnit>& unit, const Ref<HBTimeScaleUnitStyle>& style);
  void setUnit(const Ref<HBTimeScaleUnit>& unit) override;
  void setStyle(const Ref<HBTimeScaleUnitStyle>& style) override;
  void setClusterSize(int64_t clusterSize) override;
  void setIsUnitLocked(bool locked) override;
  uint32_t pendingDidChangeNotifications() const { return pendingDidChangeNotifications_; }
  void addPendingDidChangeNotification(uint32_t mark);
  void sendPendingDidChangeNotifications();
  // The style recorded for the unit, else the unit's default for this tier's position.
  Ref<HBTimeScaleUnitStyle> styleForUnit(const Ref<HBTimeScaleUnit>& unit);
  void setStyleForUnit(const Ref<HBTimeScaleUnitStyle>& style, const Ref<HBTimeScaleUnit>& unit);
  Ref<HBTimeScaleUnit> coarsestAutomaticUnit();

  // MARK: Flags
  bool showsCurrentUnit() const { return showsCurrentUnit_; }
  virtual void setShowsCurrentUnit(bool shows);
  bool isSelected() const { return isSelected_; }
  virtual void setIsSelectedAnimate(bool selected, bool animate);

  // MARK: Calendar arithmetic
  Ref<NSCalendar> calendar() const;
  Ref<NSDate> startOfUnitContainingDate(const Ref<NSDate>& date);
  Ref<NSDate> endOfUnitContainingDate(const Ref<NSDate>& date);
  Ref<NSDate> dateByAddingToDate(int64_t count, const Ref<NSDate>& date);
  double visibleClusterExtent();
  double pointsPerUnit();
  virtual double horizontalPadding();

  // MARK: Labels
  void didChangeTimeRange();
  QString labelForUnitWithStartDate(const Ref<NSDate>& date);
  QString standaloneStringFromDate(const Ref<NSDate>& date);

  // MARK: Cell widths
  double minimalScaleForFlavor(int32_t flavor);

  // MARK: Enumeration
  void enumerateCellsFromDateToDateOrPositionDateToPosConverterHiddenTimeSkipperUsingBlock(
      const Ref<NSDate>& startDate, const Ref<NSDate>& endDate, double endPosition, DateToPosConverter converter,
      const HiddenTimeSkipper& skipper, CellBlock block);
  void enumerateCellsFromDateToDateUsingBlock(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate,
                                              CellBlock block);
  void enumerateCellsFromPositionToPositionUsingBlock(double startPosition, double endPosition, CellBlock block);
  void enumerateUnitsUsingBlock(UnitBlock block);

  // MARK: Animation
  // Copies unit, style, cell widths, the minimum flag, cluster size and selection into the
  // tier's fields, without notifications.
  void copyToAnimationReferenceTier(const Ref<HBTimeScaleTier>& tier);

protected:
  HBTimeScaleTier() = default;

private:
  // The style chosen per unit, units compared by identity.
  std::vector<std::pair<Ref<HBTimeScaleUnit>, Ref<HBTimeScaleUnitStyle>>> styleForUnit_;
  uint32_t pendingDidChangeNotifications_ = 0;
  bool showsCurrentUnit_ = false;
  bool isSelected_ = false;
};
