// HBMediaValueType: the value type of media descriptions (files and pictures kept by contents).
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are HBMediaDescriptions, shown by their file name through one shared formatter;
// media cannot be typed: reading text always fails, without an error description.
// Immutable; any thread.
class HBMediaValueType : public HBValueType {
  HB_OBJECT(HBMediaValueType, HBValueType)
public:
  NSClass* valueClass() override;  // HBMediaDescription
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options,
                                                                 const Id& object,
                                                                 const QString& keyPath) override;
  // One JPEG picture of 128435 bytes named by the text of "mediaDescription.defaultName" in
  // the context's language with the extension "jpg", with a sample SHA-1 digest and no dates
  // or metadata.
  Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context) override;

protected:
  HBMediaValueType() = default;
};
