// HBTimeScaleUnitStyleNameFormatter: the style's description format applied to the description date.
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyleNameFormatter.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"

HB_IMPLEMENT_CLASS(HBTimeScaleUnitStyleNameFormatter, NSFormatter) {
  b.property("dateFormatter", &HBTimeScaleUnitStyleNameFormatter::dateFormatter);
  b.property("descriptionDate", &HBTimeScaleUnitStyleNameFormatter::descriptionDate,
             &HBTimeScaleUnitStyleNameFormatter::setDescriptionDate);
}

Ref<HBTimeScaleUnitStyleNameFormatter> HBTimeScaleUnitStyleNameFormatter::initWithDateFormatter(
    const Ref<HBDateDisplayFormatter>& dateFormatter) {
  if (!super::init()) return nullptr;
  dateFormatter_ = dateFormatter;
  return this;
}

QString HBTimeScaleUnitStyleNameFormatter::stringForObjectValue(const Id& value) {
  const Ref<HBTimeScaleUnitStyle> style = value.as<HBTimeScaleUnitStyle>();
  if (!style) return QString();
  dateFormatter_->setDateFormat(style->descriptionFormat());
  return dateFormatter_->stringFromDate(descriptionDate_);
}
