// HBWeekDayValueType: the seven days, their names and the mapping from the platform's numbers.
#include "HBFoundation/ValueTypes/HBWeekDayValueType.h"

#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBWeekDayValueType, HBEnumValueType) {}

int64_t HBWeekDayValueType::weekDayFromNSWeekDay(int64_t weekDay) { return (weekDay + 6) % 7; }

int64_t HBWeekDayValueType::weekDayForDateCalendar(const Ref<NSDate>& date, const Ref<NSCalendar>& calendar) {
  HBAssert(date && calendar, "weekDayForDateCalendar needs a date and a calendar");
  return weekDayFromNSWeekDay(calendar->componentFromDate(NSCalendarUnitWeekday, date));
}

Ref<NSArray> HBWeekDayValueType::unlocalizedWeekDayNames() {
  static NSArray* const names =
      NSArray::of({u"sunday"_qs, u"monday"_qs, u"tuesday"_qs, u"wednesday"_qs, u"thursday"_qs, u"friday"_qs,
                   u"saturday"_qs})
          .detach();  // kept for the process; immutable, so any thread may read it
  return names;
}

HBPresetValuesMode HBWeekDayValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  static HBValueGroup* const days = [] {
    std::vector<Id> numbers;
    for (int32_t day = 0; day < 7; ++day) numbers.push_back(NSNumber::numberWithInt(day));
    return HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(numbers))).detach();  // frozen, kept
  }();
  if (values) *values = days;
  return HBPresetValuesModeExclusive;
}

Ref<NSArray> HBWeekDayValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  return unlocalizedWeekDayNames();
}

QString HBWeekDayValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return u"valueType.weekDay."_qs;
}

Id HBWeekDayValueType::formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                       const Ref<NSDictionary>& options, const Id&,
                                                                       const QString&) {
  return classAndOptionsFormatterCacheKey(options);
}

bool HBWeekDayValueType::formatterCacheKeyDependsOnOptionsOnly() { return true; }
