// HBStringEncodingValueType: the text encodings offered for imports and exports.
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

// Values are the platform's string-encoding numbers (NSStringEncoding), offered as a closed
// list in this order: Mac OS Roman 30 "macintosh", ISO Latin 1 5 "iso-8859-1", ISO Latin 2 9
// "iso-8859-2", Windows 1252 12 "windows-1252", Windows 1250 15 "windows-1250", UTF-8 4
// "utf-8", UTF-16 10 "utf-16". Names are translated under "valueType.stringEncoding."; no
// value has no name. Immutable; any thread.
class HBStringEncodingValueType : public HBEnumValueType {
  HB_OBJECT(HBStringEncodingValueType, HBEnumValueType)
public:
  // HBPresetValuesModeExclusive, also when no values are asked for.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(
      const ProtoRef<HBValueTypeContext>& context, const Id& object, const Ref<NSDictionary>& options,
      Ref<HBValueGroup>* values) override;
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;
  // "valueType.stringEncoding."
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context) override;

protected:
  HBStringEncodingValueType() = default;
};
