// HBUnitPositionFormatter: the sample texts.
#include "HBFoundation/ValueTypes/HBUnitPositionFormatter.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>

HB_IMPLEMENT_CLASS(HBUnitPositionFormatter, NSFormatter) {}

Ref<HBUnitPositionFormatter> HBUnitPositionFormatter::init() {
  if (!super::init()) return nullptr;
  return this;
}

QString HBUnitPositionFormatter::stringForObjectValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  if (!number) return QString();
  const double position = number->doubleValue();
  // 2.5 is no position, and must not pass as 2.
  if (position != std::floor(position)) return QString();
  const QString unit = unit_.isNull() ? u""_qs : unit_;
  switch (int64_t(position)) {
    case 0: return u"1"_qs + unit;
    case 1: return unit + u"1"_qs;
    case 2: return u"1 "_qs + unit;
    case 3: return unit + u" 1"_qs;
    default: return QString();
  }
}

bool HBUnitPositionFormatter::getObjectValueForStringErrorDescription(Id*, const QString&, QString*) { return false; }
