// HBAttributedStringValueType: the value type of rich text.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are NSAttributedStrings, shown by their plain characters; typed text becomes an
// attributed string without attributes, no text no value, and typing never fails. One shared
// formatter serves every context and options. Immutable; any thread.
class HBAttributedStringValueType : public HBValueType {
  HB_OBJECT(HBAttributedStringValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSAttributedString
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options,
                                                                 const Id& object,
                                                                 const QString& keyPath) override;
  // "A Typical String." without attributes, the same object every time.
  Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context) override;

protected:
  HBAttributedStringValueType() = default;
};
