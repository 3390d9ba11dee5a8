// HBFormatOptionValueType: presets, names and key prefix of a number format option.
#include "HBFoundation/ValueTypes/HBFormatOptionValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBFormatOptionValueType, HBEnumValueType) {}

// The base names no option: no values, no names.
Ref<HBValueGroup> HBFormatOptionValueType::optionValues() { return nullptr; }
QString HBFormatOptionValueType::optionNilValueName() const { return QString(); }
QString HBFormatOptionValueType::optionKeyPrefix() const { return QString(); }

HBValueGroup* HBFormatOptionValueType::keptGroupWithValues(std::initializer_list<QString> values) {
  Ref<NSMutableArray> strings = NSMutableArray::array();
  for (const QString& value : values) strings->addObject(Id(value));
  Ref<HBValueGroup> made = HBValueGroup::groupWithValues(strings);
  made->retain();  // kept for the process
  return made.get();
}

HBPresetValuesMode HBFormatOptionValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  if (values) *values = optionValues();
  return HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil;
}

Ref<NSArray> HBFormatOptionValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  const Ref<HBValueGroup> values = optionValues();
  return values ? values->deepValues() : NSArray::array();
}

QString HBFormatOptionValueType::unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>&,
                                                                          const Ref<NSDictionary>&) {
  return optionNilValueName();
}

QString HBFormatOptionValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return optionKeyPrefix();
}
