// GroupingTestSupport: value types and helpers the grouping and group tests share.
#pragma once

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include <QString>

namespace GroupingTesting {

// Spans of time written "90m" or "2h": numbers are minutes, and a value converted to the unit
// of a reference value is written in that value's unit ("210m" in hours is "3.5h").
class UnitValueType : public HBValueType {
  HB_OBJECT(UnitValueType, HBValueType)
public:
  static Ref<UnitValueType> withCumulationMode(int32_t mode);
  double numberForValueReferenceRangeStartEndContext(const Id& value, const Id& start, const Id& end,
                                                     const ProtoRef<HBValueTypeContext>& context) override;
  Id valueForNumberReferenceRangeStartEndContext(double number, const Id& start, const Id& end,
                                                 const ProtoRef<HBValueTypeContext>& context) override;
  Id valueByConvertingValueToUnitOfReferenceValueContext(const Id& value, const Id& referenceValue,
                                                         const ProtoRef<HBValueTypeContext>& context) override;
  NSComparisonResult compareValueWithValueContext(const Id& first, const Id& second,
                                                  const ProtoRef<HBValueTypeContext>& context) override;

protected:
  UnitValueType() = default;
};

inline Id number(double value) { return NSNumber::numberWithDouble(value); }
inline Id text(const char* value) { return Id(QString::fromUtf8(value)); }
// A new number value type (never the shared one) cumulating by the mode.
Ref<HBValueType> numberType(int32_t cumulationMode = HBValueCumulationModeNone);

}  // namespace GroupingTesting
