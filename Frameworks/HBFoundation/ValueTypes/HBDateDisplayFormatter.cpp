// HBDateDisplayFormatter: settings that re-parse the format, rendering and maximum widths.
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterParser.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterPart.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <QStringList>

HB_IMPLEMENT_CLASS(HBDateDisplayFormatter, NSFormatter) {}

QString HBDateDisplayFormatter::discriptionOfMaximumWidthStringsArray(const Ref<NSArray>& array) {
  const auto quoted = [](const Id& element) { return QStringLiteral("'%1'").arg(NS::description(element)); };
  QStringList elements;
  for (uint64_t i = 0; i < NS::count(array); ++i) {
    const Id element = array->objectAtIndex(i);
    const Ref<NSArray> alternatives = element.as<NSArray>();
    if (!alternatives) {
      elements.append(quoted(element));
      continue;
    }
    QStringList names;
    for (uint64_t j = 0; j < alternatives->count(); ++j) names.append(quoted(alternatives->objectAtIndex(j)));
    elements.append(u"{"_qs + names.join(u", "_qs) + u"}"_qs);
  }
  return elements.join(u", "_qs);
}

Ref<HBDateDisplayFormatter> HBDateDisplayFormatter::initWithLocality(const Ref<HBLocality>& locality) {
  if (!super::init()) return nullptr;
  locality_ = locality;
  parts_ = NSArray::array();
  return this;
}

ProtoRef<HBStringLocalizing> HBDateDisplayFormatter::localizingContext() const {
  return ProtoRef<HBStringLocalizing>(Id(localizingContext_.lock()));
}

void HBDateDisplayFormatter::setLocalizingContext(const ProtoRef<HBStringLocalizing>& context) {
  if (localizingContext_.lock() == context.object()) return;
  localizingContext_ = WeakRef<NSObject>(context.object().get());
  parseFormat();
}

void HBDateDisplayFormatter::setLocalizationPrefix(const QString& prefix) {
  // Nil and "" are different prefixes here, as on the platform, though both add nothing.
  if (prefix.isNull() == localizationPrefix_.isNull() && prefix == localizationPrefix_) return;
  localizationPrefix_ = prefix;
  parseFormat();
}

HBDateFormatLeadingZeros HBDateDisplayFormatter::leadingZeros() {
  if (!_leadingZerosAreValid) {
    leadingZeros_ = locality_ ? locality_->determineLeadingZerosFromLocale() : HBDateFormatLeadingZeros{0, 0, 0, 0, 0};
    _leadingZerosAreValid = true;
  }
  return leadingZeros_;
}

void HBDateDisplayFormatter::setLeadingZeros(const HBDateFormatLeadingZeros& leadingZeros) {
  leadingZeros_ = leadingZeros;
  _leadingZerosAreValid = true;
  parseFormat();
}

void HBDateDisplayFormatter::setDateFormat(const QString& format) {
  const QString newFormat = format.isNull() ? u""_qs : format;
  if (newFormat == dateFormat_) return;
  // Parse before storing: a format that raises leaves the formatter as it was.
  const Ref<NSArray> previousParts = parts_;
  const bool previousDependsOnDates = dependsOnDates_;
  const QString previousFormat = dateFormat_;
  dateFormat_ = newFormat;
  try {
    parseFormat();
  } catch (...) {
    dateFormat_ = previousFormat;
    parts_ = previousParts;
    dependsOnDates_ = previousDependsOnDates;
    throw;
  }
}

void HBDateDisplayFormatter::parseFormat() {
  if (dateFormat_.isEmpty()) {
    parts_ = NSArray::array();
    dependsOnDates_ = false;
    return;
  }
  const Ref<HBDateDisplayFormatterParser> parser = HBDateDisplayFormatterParser::alloc()->init();
  const Ref<NSMutableArray> parts = parser->partsFromDateFormatWithFormatter(dateFormat_, this);
  bool dependsOnDates = false;
  for (uint64_t i = 0; i < parts->count(); ++i) {
    dependsOnDates =
        dependsOnDates || parts->objectAtIndex(i).as<HBDateDisplayFormatterPart>()->dependsOnDates();
  }
  parts_ = NSArray::arrayWithArray(parts);
  dependsOnDates_ = dependsOnDates;
}

QString HBDateDisplayFormatter::stringFromDate(const Ref<NSDate>& date) {
  QString string = u""_qs;
  if (!date) return string;
  // Keep the parts: a part may not change the array, but this formatter could be given a
  // new format by a caller in between renderings.
  const Ref<NSArray> parts = parts_;
  Ref<NSDate> current = date;
  for (uint64_t i = 0; i < parts->count(); ++i) {
    const Ref<NSDate> next =
        parts->objectAtIndex(i).as<HBDateDisplayFormatterPart>()->appendStringForDateToStringWithFormatter(
            current, string, this);
    if (next) current = next;
  }
  return string;
}

Ref<NSMutableArray> HBDateDisplayFormatter::maximumWidthStringsForDateRangeFromTo(const Ref<NSDate>& from,
                                                                                  const Ref<NSDate>& to) {
  const Ref<NSMutableArray> array = NSMutableArray::array();
  array->addObject(NSMutableString::stringWithString(u""_qs));
  const Ref<NSArray> parts = parts_;
  for (uint64_t i = 0; i < parts->count(); ++i) {
    parts->objectAtIndex(i)
        .as<HBDateDisplayFormatterPart>()
        ->appendMaximumWidthStringsToForDateRangeFromToWithFormatter(array, from, to, this);
  }
  return array;
}

QString HBDateDisplayFormatter::stringForObjectValue(const Id& value) {
  const Ref<NSDate> date = value.as<NSDate>();
  return date ? stringFromDate(date) : QString();
}

Id HBDateDisplayFormatter::copyWithZone(void*) const {
  const Ref<HBDateDisplayFormatter> copy = class_()->createInstance().as<HBDateDisplayFormatter>();
  if (!copy || !copy->initWithLocality(locality_)) return nullptr;
  copy->localizingContext_ = localizingContext_;
  copy->localizationPrefix_ = localizationPrefix_;
  if (_leadingZerosAreValid) {
    copy->leadingZeros_ = leadingZeros_;
    copy->_leadingZerosAreValid = true;
  }
  copy->startDate_ = startDate_;
  copy->endDate_ = endDate_;
  copy->dateFormat_ = dateFormat_;
  copy->parts_ = parts_;
  copy->dependsOnDates_ = dependsOnDates_;
  return Id(copy);
}
