// HBPercentValueType: the value type of percentages, kept as fractions (0.5 is 50 percent).
#pragma once

#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

// The floating-point recipe in percent style, at most 2 fraction digits unless the option
// "numberOfDecimals" says otherwise (import and export keep every digit). Suggests 0, 0.1 …
// 1.0 (i × 0.1 in double precision, made once). Narrows by hiding trailing zeros.
// Immutable; any thread.
class HBPercentValueType : public HBDoubleValueType {
  HB_OBJECT(HBPercentValueType, HBDoubleValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  // The block's answer when the type has one; else the eleven fractions as suggestions.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  // ({"trailingZeros": "show"}, {"trailingZeros": "hide"}), made once.
  Ref<NSArray> formatterOptionsForDescendingWidths() override;
  // The narrower "trailingZeros" of the options and the step wins.
  Ref<NSDictionary> formatterOptionsAppendWithDescendingWidths(const Ref<NSDictionary>& options,
                                                              const Ref<NSDictionary>& step) override;
  QString dimensionIdentifier() override;  // "%"

protected:
  HBPercentValueType() = default;
};
