// HBFormatOptionValueType: the shared behaviour of the value types of number format options.
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

#include <initializer_list>

// An option's values are strings that are their own unlocalised names; no value has a name of
// its own. Offered as a closed list with no value as one more choice (modes 2 and 4), also when
// no values are asked for. A subclass names its values, its no-value name and its key prefix.
// Immutable; any thread.
class HBFormatOptionValueType : public HBEnumValueType {
  HB_OBJECT(HBFormatOptionValueType, HBEnumValueType)
public:
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  // The deep values of the presets: the values themselves.
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;
  QString unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>& context,
                                                   const Ref<NSDictionary>& options) override;
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context) override;

protected:
  HBFormatOptionValueType() = default;
  // The option's values in menu order; a subclass makes its group once with keptGroupWithValues.
  virtual Ref<HBValueGroup> optionValues();
  virtual QString optionNilValueName() const;
  virtual QString optionKeyPrefix() const;
  // A group of the strings kept for the process; frozen groups may be shared by every thread.
  static HBValueGroup* keptGroupWithValues(std::initializer_list<QString> values);
};
