// GroupingTestSupport: the span value type of the grouping tests.
#include "HBFoundation/TreeController/Tests/GroupingTestSupport.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

#include <cmath>

HB_IMPLEMENT_CLASS_NAMED(GroupingTesting::UnitValueType, HBValueType, "GroupingTestingUnitValueType") {}

namespace GroupingTesting {

namespace {

double minutesOf(const Id& value) {
  const Ref<NSString> string = value.as<NSString>();
  if (!string) return NAN;
  const QString text = string->string();
  bool ok = false;
  const double amount = text.left(text.size() - 1).toDouble(&ok);
  if (!ok) return NAN;
  if (text.endsWith(u'h')) return amount * 60;
  return text.endsWith(u'm') ? amount : NAN;
}

}  // namespace

Ref<UnitValueType> UnitValueType::withCumulationMode(int32_t mode) {
  return alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), mode, nullptr,
                                                                                           nullptr).as<UnitValueType>();
}

double UnitValueType::numberForValueReferenceRangeStartEndContext(const Id& value, const Id&, const Id&,
                                                                  const ProtoRef<HBValueTypeContext>&) {
  return minutesOf(value);
}

Id UnitValueType::valueForNumberReferenceRangeStartEndContext(double number, const Id&, const Id&,
                                                              const ProtoRef<HBValueTypeContext>&) {
  return std::isnan(number) ? Id() : Id(QString::number(number) + u'm');
}

Id UnitValueType::valueByConvertingValueToUnitOfReferenceValueContext(const Id& value, const Id& referenceValue,
                                                                      const ProtoRef<HBValueTypeContext>&) {
  const Ref<NSString> reference = referenceValue.as<NSString>();
  const double minutes = minutesOf(value);
  if (!reference || std::isnan(minutes)) return value;
  if (reference->string().endsWith(u'h')) return Id(QString::number(minutes / 60) + u'h');
  return Id(QString::number(minutes) + u'm');
}

NSComparisonResult UnitValueType::compareValueWithValueContext(const Id& first, const Id& second,
                                                               const ProtoRef<HBValueTypeContext>&) {
  const double a = minutesOf(first), b = minutesOf(second);
  return NSComparisonResult((a > b) - (a < b));
}

Ref<HBValueType> numberType(int32_t cumulationMode) {
  return HBDoubleValueType::alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      QString(), cumulationMode, nullptr, nullptr);
}

}  // namespace GroupingTesting
