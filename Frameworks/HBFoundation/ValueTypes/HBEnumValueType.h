// HBEnumValueType: the value type of values drawn from a fixed list with unlocalised names.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

#include <QString>

class NSArray;

// The values are the preset values (presetValuesModeForContextObjectOptionsValues, a group
// that may nest groups); unlocalizedValueNamesForContext gives one name per value. Invariant
// every subclass keeps: the i-th name belongs to the i-th value of the deep walk of the preset
// group (categories 0 and 1, nested values in place of their group), for the same context.
// Names are translated under localizationKeyPrefixForContext + name; the unlocalised names are
// the same in every language (stored settings and short descriptions use them).
// Subclasses supply the list, the names and the prefix. Immutable; any thread.
class HBEnumValueType : public HBValueType {
  HB_OBJECT(HBEnumValueType, HBValueType)
public:
  NSClass* valueClass() override;  // numbers; subclasses with string values keep it

  // MARK: Hooks
  // One unlocalised name per value of the deep walk; nil here.
  virtual Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context);
  // The name of no value; QString() here (no value has no name).
  virtual QString unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>& context,
                                                           const Ref<NSDictionary>& options);
  // The values the formatter knows: the deep values of the presets (context only, NSNull for
  // an absent value); empty when the mode is 0 or there is no group.
  virtual Ref<NSArray> localizableValuesForContext(const ProtoRef<HBValueTypeContext>& context);
  // An HBEnumFormatter in the language of the context and options, with the English names of
  // the localisation bundle as fallback; nil when there are no localizable values.
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

  // MARK: Names
  // Nil: the nil-value name. Otherwise the name at the position of the first preset value
  // equal to the value (presets asked without an object); QString() when none is equal.
  QString unlocalizedNameForValueContextObjectOptions(const Id& value, const ProtoRef<HBValueTypeContext>& context,
                                                      const Id& object, const Ref<NSDictionary>& options);
  // The value of the first position whose name equals the name exactly (case counts); nil
  // for the nil-value name when the mode includes nil (a type without such a name has none
  // to match, so no text, the empty one included, stands for nil). False, *value untouched,
  // when no name matches.
  bool valueForUnlocalizedNameContextObjectOptions(Id* value, const QString& name,
                                                   const ProtoRef<HBValueTypeContext>& context, const Id& object,
                                                   const Ref<NSDictionary>& options);
  QString unlocalizedNameForValue(const Id& value);
  bool valueForUnlocalizedName(Id* value, const QString& name);

protected:
  HBEnumValueType() = default;
};
