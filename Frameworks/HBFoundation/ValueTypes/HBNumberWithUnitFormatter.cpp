// HBNumberWithUnitFormatter: scaling by the factor and the unit after the number.
#include "HBFoundation/ValueTypes/HBNumberWithUnitFormatter.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>

HB_IMPLEMENT_CLASS(HBNumberWithUnitFormatter, NSNumberFormatter) {}

Ref<HBNumberWithUnitFormatter> HBNumberWithUnitFormatter::init() {
  if (!super::init()) return nullptr;
  setup();
  return this;
}

void HBNumberWithUnitFormatter::awakeFromNib() { setup(); }

void HBNumberWithUnitFormatter::setup() {
  setFormatterBehavior(NSNumberFormatterBehavior10_4);
  setNumberStyle(NSNumberFormatterDecimalStyle);
  setLocalizesFormat(true);
  unit_ = u""_qs;
  factor_ = 1;
}

void HBNumberWithUnitFormatter::setUnitFactor(const QString& unit, double factor) {
  unit_ = unit.isNull() ? u""_qs : unit;
  factor_ = factor;
}

QString HBNumberWithUnitFormatter::stringForObjectValue(const Id& value) {
  if (!value) return u""_qs;
  double number = 0;
  if (const Ref<NSNumber> boxed = value.as<NSNumber>()) {
    number = boxed->doubleValue();
  } else if (HB::detail::isString(value)) {
    const QString string = HB::detail::unboxString(value);
    if (string.isEmpty()) return u""_qs;
    number = NS::doubleValue(string);
  } else {
    return QString();
  }
  const QString text = super::stringForObjectValue(NSNumber::numberWithDouble(number * factor_));
  if (text.isNull()) return QString();
  return text + u' ' + unit_;
}

bool HBNumberWithUnitFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                                                        QString* errorDescription) {
  QString text = string;
  if (!unit_.isEmpty()) text.remove(unit_);
  // The space this formatter writes before the unit would otherwise stop a strict parse.
  if (!string.isNull()) text = text.trimmed();
  Id parsed;
  if (!super::getObjectValueForStringErrorDescription(&parsed, text, errorDescription)) return false;
  const Ref<NSNumber> number = parsed.as<NSNumber>();
  if (!number) {
    if (value) *value = nullptr;
    return true;
  }
  const double scaled = number->doubleValue() / factor_;
  if (!std::isfinite(scaled) && std::isfinite(number->doubleValue())) {
    if (errorDescription) *errorDescription = u"The number cannot be converted from the unit shown"_qs;
    return false;
  }
  if (value) *value = NSNumber::numberWithDouble(scaled);
  return true;
}

Id HBNumberWithUnitFormatter::copyWithZone(void*) const {
  const Ref<HBNumberWithUnitFormatter> copy = HBNumberWithUnitFormatter::alloc()->init();
  copySettingsTo(copy.get());
  copy->unit_ = unit_;
  copy->factor_ = factor_;
  return copy;
}
