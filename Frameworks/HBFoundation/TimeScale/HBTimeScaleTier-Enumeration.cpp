// HBTimeScaleTier: enumeration of the cells between two dates or positions, skipping cells
// that lie wholly in hidden time, and of the units across the visible range.
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/TimeScale/HBTimeMapping.h"
#include "HBFoundation/TimeScale/HBTimeScale.h"

void HBTimeScaleTier::enumerateCellsFromDateToDateOrPositionDateToPosConverterHiddenTimeSkipperUsingBlock(
    const Ref<NSDate>& startDate, const Ref<NSDate>& endDate, double endPosition, DateToPosConverter converter,
    const HiddenTimeSkipper& skipper, CellBlock block) {
  Ref<NSDate> cellStart = startOfUnitContainingDate(startDate);
  if (!cellStart) return;
  double startPos = converter(cellStart);
  const int64_t size = clusterSize_;
  bool stop = false;
  for (;;) {
    if (endDate ? !(cellStart->timeIntervalSinceReferenceDate() < endDate->timeIntervalSinceReferenceDate())
                : startPos >= endPosition) {
      break;
    }
    const Ref<NSDate> cellEnd = dateByAddingToDate(size, cellStart);
    if (!cellEnd || !(cellEnd->timeIntervalSinceReferenceDate() > cellStart->timeIntervalSinceReferenceDate())) {
      break;  // a unit that does not advance would never end the loop
    }
    const double endPos = converter(cellEnd);
    if (endPos > startPos) {
      block(cellStart, cellEnd, startPos, endPos, stop);
      if (stop) break;
      cellStart = cellEnd;
      startPos = endPos;
    } else if (skipper) {
      // The whole cell is hidden: go on with the unit holding the next available date.
      const Ref<NSDate> available = skipper(cellEnd);
      const Ref<NSDate> next = available ? startOfUnitContainingDate(available) : nullptr;
      if (!next || !(next->timeIntervalSinceReferenceDate() > cellStart->timeIntervalSinceReferenceDate())) {
        cellStart = cellEnd;
        startPos = endPos;
      } else {
        cellStart = next;
        startPos = converter(cellStart);
      }
    } else {
      cellStart = cellEnd;
      startPos = endPos;
    }
  }
}

void HBTimeScaleTier::enumerateCellsFromDateToDateUsingBlock(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate,
                                                             CellBlock block) {
  const Ref<HBTimeScale> owner = timeScale();
  if (!owner) return;
  const Ref<NSDate> from = startDate ? startDate : owner->earliestDate();
  const Ref<NSDate> to = endDate ? endDate : owner->latestDate();
  const ProtoRef<HBTimeMapping> map = owner->timeMap();
  enumerateCellsFromDateToDateOrPositionDateToPosConverterHiddenTimeSkipperUsingBlock(
      from, to, 0, [&](const Ref<NSDate>& date) { return owner->dateToPos(date); },
      [map](const Ref<NSDate>& date) { return map->nearestAvailableDateAtDateBackwardsIncludeIntervalEnds(date, false, false); },
      block);
}

void HBTimeScaleTier::enumerateCellsFromPositionToPositionUsingBlock(double startPosition, double endPosition,
                                                                     CellBlock block) {
  const Ref<HBTimeScale> owner = timeScale();
  if (!owner) return;
  const ProtoRef<HBTimeMapping> map = owner->timeMap();
  enumerateCellsFromDateToDateOrPositionDateToPosConverterHiddenTimeSkipperUsingBlock(
      owner->posToDatePreferEndDate(startPosition, true), nullptr, endPosition,
      [&](const Ref<NSDate>& date) { return owner->dateToPos(date); },
      [map](const Ref<NSDate>& date) { return map->nearestAvailableDateAtDateBackwardsIncludeIntervalEnds(date, false, false); },
      block);
}

void HBTimeScaleTier::enumerateUnitsUsingBlock(UnitBlock block) {
  const Ref<HBTimeScale> owner = timeScale();
  if (!owner) return;
  Ref<NSDate> unitStart = owner->earliestDate();
  const Ref<NSDate> latest = owner->latestDate();
  if (!unitStart || !latest) return;
  const int64_t size = clusterSize_;
  bool first = true;
  bool stop = false;
  for (;;) {
    Ref<NSDate> unitEnd;
    if (first) {
      unitEnd = endOfUnitContainingDate(unitStart);
      if (unitEnd && unitEnd->isEqualToDate(unitStart)) unitEnd = dateByAddingToDate(size, unitStart);
      first = false;
    } else {
      unitEnd = dateByAddingToDate(size, unitStart);
    }
    bool last = false;
    if (!unitEnd || !(unitEnd->timeIntervalSinceReferenceDate() < latest->timeIntervalSinceReferenceDate())) {
      unitEnd = owner->primaryTier()->endOfUnitContainingDate(latest);
      last = true;
    }
    block(unitStart, unitEnd, stop);
    if (stop || last) break;
    unitStart = unitEnd;
  }
}
