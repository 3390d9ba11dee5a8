// HBDateDisplayFormatterRelativePart: counting units from a reference date.
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterRelativePart.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <cmath>

HB_IMPLEMENT_CLASS(HBDateDisplayFormatterRelativePart, HBDateDisplayFormatterPart) {}

namespace {

// Seconds a month counts for the maximum width: 30 days.
constexpr double kSecondsPerMonthForWidth = 2592000;

}  // namespace

Ref<HBDateDisplayFormatterRelativePart>
HBDateDisplayFormatterRelativePart::initWithFromEndBasedOnMonthsDivisor(bool fromEnd, bool basedOnMonths,
                                                                        double divisor) {
  if (!super::init()) return nullptr;
  fromEnd_ = fromEnd;
  basedOnMonths_ = basedOnMonths;
  divisor_ = divisor;
  return this;
}

Ref<NSDate> HBDateDisplayFormatterRelativePart::appendStringForDateToStringWithFormatter(
    const Ref<NSDate>& date, QString& string, HBDateDisplayFormatter* formatter) const {
  const Ref<NSDate> reference = !formatter ? nullptr
                                : fromEnd_ ? formatter->endDate()
                                           : formatter->startDate();
  // Without a reference there is nothing to count from; the label leaves the number out.
  if (!date || !reference) return date;
  double n = 0;
  if (basedOnMonths_) {
    const Ref<NSCalendar> calendar = formatter->locality() ? formatter->locality()->calendar() : nullptr;
    const Ref<NSDateComponents> difference =
        calendar ? calendar->componentsFromDateToDateOptions(NSCalendarUnitMonth, reference, date,
                                                             NSCalendarOptions(0))
                 : nullptr;
    if (!difference) return date;
    n = double(difference->month());
    // Less than a whole month before the reference still lies in the unit before it.
    if (n == 0 && date->timeIntervalSinceDate(reference) < 0) n = -0.1;
  } else {
    n = date->timeIntervalSinceDate(reference);
  }
  n /= divisor_;
  if (fromEnd_) n = -n;
  const int64_t number = int64_t(std::floor(n + 0.00000001)) + (n >= 0 ? 1 : 0);
  string.append(NS::stringWithFormat(u"%ld"_qs, number));
  return date;
}

void HBDateDisplayFormatterRelativePart::appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
    const Ref<NSMutableArray>& array, const Ref<NSDate>& from, const Ref<NSDate>& to,
    HBDateDisplayFormatter*) const {
  const double seconds = from && to ? to->timeIntervalSinceDate(from) : 0;
  const double divisor = basedOnMonths_ ? divisor_ * kSecondsPerMonthForWidth : divisor_;
  const int32_t units = int32_t(seconds / divisor);
  addStringToMaxStringsArray(NS::stringWithFormat(u"%i"_qs, units + 2), array);
}

QString HBDateDisplayFormatterRelativePart::description() const {
  return QStringLiteral("<relative %1 %2 / %3>")
      .arg(fromEnd_ ? u"from end"_qs : u"from start"_qs, basedOnMonths_ ? u"months"_qs : u"seconds"_qs)
      .arg(divisor_);
}
