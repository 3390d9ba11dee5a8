// HBRectValueType: the value type of rectangles, shown in their text form "x, y, w, h".
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Immutable; any thread.
class HBRectValueType : public HBValueType {
  HB_OBJECT(HBRectValueType, HBValueType)
public:
  NSClass* valueClass() override;  // HBRect
  // One shared block formatter, made once, whatever the arguments: a rectangle to its
  // property-list text; an empty text to no value; any other text to a rectangle through
  // HBRect's property-list reader, or a failure with that reader's error description.
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBRectValueType() = default;
};
