// HBByteCountValueType: the value type of sizes in bytes.
#pragma once

#include "HBFoundation/ValueTypes/HBIntegerValueType.h"

// Shows sizes through the platform's byte-count formatter with adaptive units ("1 KB"), which
// reads no text: sizes are not typed in that form. Import and export write the plain number
// of the integer type. Immutable; any thread.
class HBByteCountValueType : public HBIntegerValueType {
  HB_OBJECT(HBByteCountValueType, HBIntegerValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBByteCountValueType() = default;
};
