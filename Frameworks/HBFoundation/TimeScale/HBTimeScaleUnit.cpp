// HBTimeScaleUnit: reading from the resource, styles, cluster sizes and calendar arithmetic.
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterInfo.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/ValueTypes/HBDurationUnit.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBTimeScaleUnit, NSObject) {
  b.property("unlocalizedTitle", &HBTimeScaleUnit::unlocalizedTitle);
  b.property("durationUnit", &HBTimeScaleUnit::durationUnit);
  b.property("secondsPerUnit", &HBTimeScaleUnit::secondsPerUnit);
  b.property("hasVariableLength", &HBTimeScaleUnit::hasVariableLength);
  b.property("styles", &HBTimeScaleUnit::styles);
  b.property("defaultStyleElse", &HBTimeScaleUnit::defaultStyleElse);
  b.property("defaultStyleIfLargest", &HBTimeScaleUnit::defaultStyleIfLargest);
  b.property("defaultStyleIfPrimary", &HBTimeScaleUnit::defaultStyleIfPrimary);
  b.property("standaloneStyle", &HBTimeScaleUnit::standaloneStyle);
  b.property("clusterInfos", &HBTimeScaleUnit::clusterInfos);
  b.property("defaultClusterSize", &HBTimeScaleUnit::defaultClusterSize);
  b.property("switchClusterSize", &HBTimeScaleUnit::switchClusterSize);
  b.property("maximalClusterSize", &HBTimeScaleUnit::maximalClusterSize);
}

namespace {

// A cluster size of the resource: a number, or (missing) 1.
int64_t clusterSizeEntry(const Ref<NSDictionary>& dictionary, const QString& key) {
  const Ref<NSNumber> number = dictionary->objectForKey(key).as<NSNumber>();
  return number ? number->longLongValue() : 1;
}

}  // namespace

Ref<HBTimeScaleUnit> HBTimeScaleUnit::initWithDictionary(const Ref<NSDictionary>& dictionary) {
  if (!super::init()) return nullptr;
  const Ref<NSString> title = dictionary ? dictionary->objectForKey(u"title"_qs).as<NSString>() : nullptr;
  HBAssert(title && !title->string().isEmpty(), "Time scale unit misses 'title'");
  unlocalizedTitle_ = title->string();

  const Ref<NSNumber> durationUnit = dictionary->objectForKey(u"durationUnit"_qs).as<NSNumber>();
  HBAssert(durationUnit && durationUnit->longLongValue() >= HBDurationUnitSecond &&
               durationUnit->longLongValue() <= HBDurationUnitYear,
           "Invalid 'durationUnit' for time scale unit");
  durationUnit_ = durationUnit->intValue();

  const Ref<NSNumber> secondsPerUnit = dictionary->objectForKey(u"secondsPerUnit"_qs).as<NSNumber>();
  HBAssert(secondsPerUnit && secondsPerUnit->doubleValue() > 0, "Invalid 'secondsPerUnit' for time scale unit");
  secondsPerUnit_ = secondsPerUnit->doubleValue();

  const Ref<NSNumber> hasVariableLength = dictionary->objectForKey(u"hasVariableLength"_qs).as<NSNumber>();
  hasVariableLength_ = hasVariableLength && hasVariableLength->boolValue();

  readStyles(dictionary);
  readClusterInfos(dictionary);
  return this;
}

void HBTimeScaleUnit::readStyles(const Ref<NSDictionary>& dictionary) {
  const Ref<NSArray> styleDictionaries = dictionary->objectForKey(u"styles"_qs).as<NSArray>();
  HBAssert(styleDictionaries && styleDictionaries->count() > 0, "No 'styles' for time scale unit");
  std::vector<Id> styles;
  for (const Id& styleDictionary : *styleDictionaries) {
    styles.push_back(HBTimeScaleUnitStyle::alloc()->initWithDictionary(styleDictionary.as<NSDictionary>()));
  }
  styles_ = NSArray::arrayWithVector(std::move(styles));

  defaultStyleElse_ = resolvePListStyleReference(dictionary->objectForKey(u"defaultStyle"_qs));
  // The largest and primary tiers fall back to "defaultStyle", not to the first style.
  const Id largest = dictionary->objectForKey(u"defaultStyleIfLargest"_qs);
  defaultStyleIfLargest_ = largest ? resolvePListStyleReference(largest) : defaultStyleElse_;
  const Id primary = dictionary->objectForKey(u"defaultStyleIfPrimary"_qs);
  defaultStyleIfPrimary_ = primary ? resolvePListStyleReference(primary) : defaultStyleElse_;
  standaloneStyle_ = resolvePListStyleReference(dictionary->objectForKey(u"standaloneStyle"_qs));
}

void HBTimeScaleUnit::readClusterInfos(const Ref<NSDictionary>& dictionary) {
  const Id entry = dictionary->objectForKey(u"clusterInfos"_qs);
  if (const Ref<NSArray> array = entry.as<NSArray>()) {
    std::vector<Id> infos;
    for (const Id& infoDictionary : *array) {
      infos.push_back(HBTimeScaleClusterInfo::alloc()->initWithDictionary(infoDictionary.as<NSDictionary>()));
    }
    clusterInfos_ = NSArray::arrayWithVector(std::move(infos));
  } else {
    // A missing or malformed entry fails in the cluster info's own assertions.
    clusterInfos_ = HBTimeScaleClusterInfo::alloc()->initWithDictionary(entry.as<NSDictionary>());
  }
  const Ref<NSArray> array = clusterInfos_.as<NSArray>();
  maximalClusterSize_ = array && array->count() > 0
                            ? int64_t(array->lastObject().as<HBTimeScaleClusterInfo>()->clusterSize())
                            : 1;

  defaultClusterSize_ = clusterSizeEntry(dictionary, u"defaultClusterSize"_qs);
  HBAssert(clusterInfosContainClusterSize(defaultClusterSize_),
           "Default cluster size (%@) not in cluster sizes of time scale unit",
           NSNumber::numberWithLongLong(defaultClusterSize_));
  switchClusterSize_ = clusterSizeEntry(dictionary, u"switchClusterSize"_qs);
  HBAssert(clusterInfosContainClusterSize(switchClusterSize_),
           "Switch cluster size (%@) not in cluster sizes of time scale unit",
           NSNumber::numberWithLongLong(switchClusterSize_));
}

void HBTimeScaleUnit::wakeUpWithTimeScaleParameters(HBTimeScaleParameters* parameters) {
  for (uint64_t i = 0, n = numberOfClusterSizes(); i < n; ++i) {
    clusterInfoAtIndex(i)->wakeUpWithTimeScaleParameters(parameters);
  }
}

// MARK: Styles

Ref<HBTimeScaleUnitStyle> HBTimeScaleUnit::resolvePListStyleReference(const Id& reference) const {
  Ref<HBTimeScaleUnitStyle> style;
  if (const Ref<NSString> identifier = reference.as<NSString>()) {
    style = styleWithIdentifier(identifier->string());
  } else {
    const Ref<NSNumber> number = reference.as<NSNumber>();
    // Read as unsigned, so a negative index is far beyond the end.
    const uint64_t index = number ? number->unsignedLongLongValue() : 0;
    if (index < styles_->count()) style = styles_->objectAtIndex(index).as<HBTimeScaleUnitStyle>();
  }
  HBAssert(style, "Invalid style reference (%@) for time scale unit", reference);
  return style;
}

Ref<HBTimeScaleUnitStyle> HBTimeScaleUnit::styleWithIdentifier(const QString& identifier) const {
  for (const Id& object : *styles_) {
    const Ref<HBTimeScaleUnitStyle> style = object.as<HBTimeScaleUnitStyle>();
    if (style->identifier() == identifier) return style;
  }
  return nullptr;
}

Ref<HBTimeScaleUnitStyle> HBTimeScaleUnit::defaultStyleForTierIndexTierCount(uint64_t index, uint64_t count) const {
  if (index == 0) return defaultStyleIfPrimary_;
  if (index + 1 == count) return defaultStyleIfLargest_;
  return defaultStyleElse_;
}

Ref<HBTimeScaleUnitStyle> HBTimeScaleUnit::standaloneStyleForTierStyle(const Ref<HBTimeScaleUnitStyle>& style) const {
  const QString identifier = style ? style->identifier() : QString();
  Ref<HBTimeScaleUnitStyle> standalone;
  if (identifier.endsWith(u"FromStart"_qs)) {
    standalone = styleWithIdentifier(u"longFromStart"_qs);
  } else if (identifier.endsWith(u"FromEnd"_qs)) {
    standalone = styleWithIdentifier(u"longFromEnd"_qs);
  }
  return standalone ? standalone : standaloneStyle_;
}

// MARK: Calendar arithmetic

Ref<NSDate> HBTimeScaleUnit::dateByRoundingDateWithClusterSizeUsingCalendarRoundingDirection(
    const Ref<NSDate>& date, int64_t clusterSize, const Ref<NSCalendar>& calendar, int32_t direction) const {
  if (!date || !calendar) return nullptr;
  if (direction == HBTimeScaleRoundingDirectionNearest) {
    return startOfUnitHoldingDate(date->dateByAddingTimeInterval(clusterSize * secondsPerUnit_ * 0.5), clusterSize,
                                  calendar);
  }
  if (direction != HBTimeScaleRoundingDirectionUp) return startOfUnitHoldingDate(date, clusterSize, calendar);
  if (durationUnit_ == HBDurationUnitSecond) {
    // The calendar adds no seconds here; just short of a whole cluster keeps a boundary on itself.
    return startOfUnitHoldingDate(date->dateByAddingTimeInterval(clusterSize * secondsPerUnit_ - 0.0001),
                                  clusterSize, calendar);
  }
  // Moving by the nominal length would land a month early or late (1 January 00:01 plus 30.4
  // days is still in January; 31 January 23:59 plus 30.4 days is in March), and a day early on
  // a 25-hour day. So take the start of the unit holding the date and, unless that is the date
  // itself, the start of the next unit (or cluster, for minutes and hours).
  const Ref<NSDate> start = startOfUnitHoldingDate(date, clusterSize, calendar);
  if (!start || start->timeIntervalSinceReferenceDate() >= date->timeIntervalSinceReferenceDate()) return start;
  const bool usesClusters = durationUnit_ == HBDurationUnitMinute || durationUnit_ == HBDurationUnitHour;
  const int64_t step = usesClusters && clusterSize > 1 ? clusterSize : 1;
  // Rounded again: adding hours across a daylight-saving change can leave the cluster grid.
  return startOfUnitHoldingDate(dateByAddingToDateUsingCalendar(step, start, calendar), clusterSize, calendar);
}

Ref<NSDate> HBTimeScaleUnit::startOfUnitHoldingDate(const Ref<NSDate>& date, int64_t clusterSize,
                                                    const Ref<NSCalendar>& calendar) const {
  if (!date) return nullptr;
  if (durationUnit_ == HBDurationUnitWeek) {
    return calendar->startOfCalendarWeek(calendar->calendarWeekComponentsFromDate(date));
  }

  // Seconds and smaller are always dropped.
  const Ref<NSDateComponents> components = calendar->componentsFromDate(
      NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
          NSCalendarUnitMinute,
      date);
  switch (durationUnit_) {
    case HBDurationUnitYear:
      components->setMonth(1);
      [[fallthrough]];
    case HBDurationUnitQuarter:
      if (durationUnit_ == HBDurationUnitQuarter) components->setMonth((components->month() - 1) / 3 * 3 + 1);
      [[fallthrough]];
    case HBDurationUnitMonth:
      components->setDay(1);
      [[fallthrough]];
    case HBDurationUnitDay:
      components->setHour(0);
      [[fallthrough]];
    case HBDurationUnitHour:
      components->setMinute(0);
      break;
    default:  // minutes and seconds keep the minute
      break;
  }
  if (clusterSize > 1) {
    if (durationUnit_ == HBDurationUnitMinute) {
      components->setMinute(components->minute() - components->minute() % clusterSize);
    } else if (durationUnit_ == HBDurationUnitHour) {
      components->setHour(components->hour() - components->hour() % clusterSize);
    }
  }
  return calendar->dateFromComponents(components);
}

Ref<NSDate> HBTimeScaleUnit::dateByAddingToDateUsingCalendar(int64_t count, const Ref<NSDate>& date,
                                                             const Ref<NSCalendar>& calendar) const {
  if (!date || !calendar) return nullptr;
  NSCalendarUnit unit;
  int64_t value = count;
  switch (durationUnit_) {
    case HBDurationUnitMinute: unit = NSCalendarUnitMinute; break;
    case HBDurationUnitHour: unit = NSCalendarUnitHour; break;
    case HBDurationUnitDay: unit = NSCalendarUnitDay; break;
    case HBDurationUnitWeek: unit = NSCalendarUnitDay; value = 7 * count; break;
    case HBDurationUnitMonth: unit = NSCalendarUnitMonth; break;
    case HBDurationUnitQuarter: unit = NSCalendarUnitMonth; value = 3 * count; break;
    case HBDurationUnitYear: unit = NSCalendarUnitYear; break;
    default: return date;  // seconds: the time scale never adds them by the calendar
  }
  return calendar->dateByAddingUnitValueToDateOptions(unit, value, date, NSCalendarOptions(0));
}

// MARK: Cluster sizes

uint64_t HBTimeScaleUnit::numberOfClusterSizes() const {
  const Ref<NSArray> array = clusterInfos_.as<NSArray>();
  return array ? array->count() : 1;
}

Ref<HBTimeScaleClusterInfo> HBTimeScaleUnit::clusterInfoAtIndex(uint64_t index) const {
  if (const Ref<NSArray> array = clusterInfos_.as<NSArray>()) {
    return array->objectAtIndex(index).as<HBTimeScaleClusterInfo>();
  }
  return clusterInfos_.as<HBTimeScaleClusterInfo>();
}

Ref<HBTimeScaleClusterInfo> HBTimeScaleUnit::clusterInfoForClusterSize(int64_t clusterSize) const {
  for (uint64_t i = 0, n = numberOfClusterSizes(); i < n; ++i) {
    const Ref<HBTimeScaleClusterInfo> info = clusterInfoAtIndex(i);
    if (int64_t(info->clusterSize()) == clusterSize) return info;
  }
  return nullptr;
}

bool HBTimeScaleUnit::clusterInfosContainClusterSize(int64_t clusterSize) const {
  return bool(clusterInfoForClusterSize(clusterSize));
}

Ref<HBTimeScaleSnappingInfo> HBTimeScaleUnit::snappingInfoForClusterSizeCoarseness(int64_t clusterSize,
                                                                                  int64_t coarseness) const {
  const Ref<HBTimeScaleClusterInfo> info = clusterInfoForClusterSize(clusterSize);
  if (!info) return nullptr;
  return coarseness != 0 ? info->fineSnappingInfo() : info->regularSnappingInfo();
}

int64_t HBTimeScaleUnit::switchClusterSize() const {
  if (HBTimeScaleUseSwitchClusterSize.load(std::memory_order_relaxed)) return switchClusterSize_;
  const uint64_t count = numberOfClusterSizes();
  if (count < 2) return 1;
  return int64_t(clusterInfoAtIndex(count - 1)->clusterSize());
}

// MARK: Order

NSComparisonResult HBTimeScaleUnit::compare(const Id& other) {
  const Ref<HBTimeScaleUnit> unit = other.as<HBTimeScaleUnit>();
  HBAssert(unit, "A time scale unit compares only with another unit");
  if (durationUnit_ < unit->durationUnit_) return NSOrderedAscending;
  if (durationUnit_ > unit->durationUnit_) return NSOrderedDescending;
  return NSOrderedSame;
}

QString HBTimeScaleUnit::description() const {
  return NS::stringWithFormat(u"HBTimeScaleUnit for %@"_qs, unlocalizedTitle_);
}
