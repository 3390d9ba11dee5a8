// HBDurationUnit: the calendar and clock units of durations, with their unlocalised names.
#pragma once

#include <QString>

#include <cstdint>

enum HBDurationUnit : int32_t {
  HBDurationUnitNone = 0,
  HBDurationUnitSecond = 1,
  HBDurationUnitMinute = 2,
  HBDurationUnitHour = 3,
  HBDurationUnitDay = 4,
  HBDurationUnitWeek = 5,
  HBDurationUnitMonth = 6,
  HBDurationUnitQuarter = 7,
  HBDurationUnitYear = 8,
};

namespace HB {
// "none", "second" … "year" (plural: "none", "seconds" … "years"); QString() outside 0 to 8.
QString unlocalizedNameOfDurationUnit(int32_t unit, bool plural);
}  // namespace HB
