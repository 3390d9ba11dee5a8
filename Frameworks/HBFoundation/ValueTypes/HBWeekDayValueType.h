// HBWeekDayValueType: the value type of a single week day, a number from 0 (Sunday) to 6.
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

#include <cstdint>

class NSCalendar;
class NSDate;

// Days count from Sunday: 0 "sunday", 1 "monday" … 6 "saturday" are the unlocalised names,
// translated under "valueType.weekDay."; no value has no name. Offered as a closed list of the
// seven days; shown by the enumeration formatter. Immutable; any thread.
class HBWeekDayValueType : public HBEnumValueType {
  HB_OBJECT(HBWeekDayValueType, HBEnumValueType)
public:
  // The day of the platform's week-day number (1 Sunday … 7 Saturday): 1 gives 0, 7 gives 6.
  static int64_t weekDayFromNSWeekDay(int64_t weekDay);
  // The day of the date in the calendar (its time zone decides where the day begins); neither
  // may be nil.
  static int64_t weekDayForDateCalendar(const Ref<NSDate>& date, const Ref<NSCalendar>& calendar);
  // "sunday" … "saturday", the names of both week-day types.
  static Ref<NSArray> unlocalizedWeekDayNames();

  // HBPresetValuesModeExclusive, also when no values are asked for.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context) override;  // "valueType.weekDay."
  // (class, a copy of the options or NSNull).
  Id formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                     const Ref<NSDictionary>& options, const Id& object,
                                                     const QString& keyPath) override;
  bool formatterCacheKeyDependsOnOptionsOnly() override;  // YES

protected:
  HBWeekDayValueType() = default;
};
