// HBCurrencyValueType: the value type of money amounts.
#pragma once

#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

// Formats through HBCurrencyFormatter in the context's locality (symbol and its position);
// of the format options only "zeros" applies (money has the currency's decimals). Import and
// export: every digit, zeros shown. Reports negative amounts for the style of rows and bars.
// Immutable; any thread.
class HBCurrencyValueType : public HBDoubleValueType {
  HB_OBJECT(HBCurrencyValueType, HBDoubleValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  bool isNegativeCurrencyValue(const Id& value) override;  // a number below 0

protected:
  HBCurrencyValueType() = default;
};
