// HBEnumValueType: the enumeration formatter and the lookups between values and names.
#include "HBFoundation/ValueTypes/HBEnumValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBEnumFormatter.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBEnumValueType, HBValueType) {}

namespace {
constexpr uint32_t kPresetCategories = 3;  // categories 0 and 1, as every preset walk
}  // namespace

NSClass* HBEnumValueType::valueClass() { return NSNumber::classObject(); }

Ref<NSArray> HBEnumValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) { return nullptr; }

QString HBEnumValueType::unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>&,
                                                                  const Ref<NSDictionary>&) {
  return QString();
}

Ref<NSArray> HBEnumValueType::localizableValuesForContext(const ProtoRef<HBValueTypeContext>& context) {
  Ref<HBValueGroup> values;
  if (!presetValuesModeForContextObjectOptionsValues(context, nullptr, nullptr, &values) || !values) {
    return NSArray::array();
  }
  return values->deepValues();
}

Ref<NSFormatter> HBEnumValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  const Ref<NSArray> values = localizableValuesForContext(context);
  if (!values || !values->count()) return nullptr;
  const Ref<NSBundle> bundle = localizationBundle();
  const Ref<HBLocalizer> english = bundle ? bundle->localizerForLanguage(u"en"_qs) : nullptr;
  return HBEnumFormatter::alloc()
      ->initWithLocalizerFallbackLocalizerValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizationKeyPrefix(
          localizerForContextOptions(context, options), english, values, unlocalizedValueNamesForContext(context),
          unlocalizedNilValueNameForContextOptions(context, options), localizationKeyPrefixForContext(context));
}

QString HBEnumValueType::unlocalizedNameForValueContextObjectOptions(const Id& value,
                                                                    const ProtoRef<HBValueTypeContext>& context,
                                                                    const Id&, const Ref<NSDictionary>& options) {
  if (!value) return unlocalizedNilValueNameForContextOptions(context, options);
  Ref<HBValueGroup> values;
  presetValuesModeForContextObjectOptionsValues(context, nullptr, options, &values);
  const Ref<NSArray> names = unlocalizedValueNamesForContext(context);
  if (!values || !names) return QString();
  QString name;
  uint64_t index = 0;
  values->deepEnumerateValuesWithCategoriesUsingBlock(kPresetCategories, [&](const Id& candidate, uint32_t, bool& stop) {
    if (candidate && NS::isEqual(candidate, value)) {
      // A list shorter than the values breaks the invariant; such a value has no name.
      if (index < names->count()) name = Boxing<QString>::unbox(names->objectAtIndex(index));
      stop = true;
    }
    ++index;
  });
  return name;
}

bool HBEnumValueType::valueForUnlocalizedNameContextObjectOptions(Id* value, const QString& name,
                                                                  const ProtoRef<HBValueTypeContext>& context,
                                                                  const Id& object, const Ref<NSDictionary>& options) {
  Ref<HBValueGroup> values;
  const HBPresetValuesMode mode = presetValuesModeForContextObjectOptionsValues(context, object, options, &values);
  // A type without a name for no value has nothing to match here: QString compares a null
  // string equal to the empty one, so the empty name would otherwise parse to nil.
  const QString nilName = unlocalizedNilValueNameForContextOptions(context, options);
  if ((mode & HBPresetValuesModeIncludesNil) && !nilName.isNull() && !name.isNull() && name == nilName) {
    if (value) *value = nullptr;
    return true;
  }
  const Ref<NSArray> names = unlocalizedValueNamesForContext(context);
  if (!values || !names) return false;
  bool found = false;
  uint64_t index = 0;
  values->deepEnumerateValuesWithCategoriesUsingBlock(kPresetCategories, [&](const Id& candidate, uint32_t, bool& stop) {
    if (index < names->count() && Boxing<QString>::unbox(names->objectAtIndex(index)) == name) {
      if (value) *value = candidate;
      found = stop = true;
    }
    ++index;
  });
  return found;
}

QString HBEnumValueType::unlocalizedNameForValue(const Id& value) {
  return unlocalizedNameForValueContextObjectOptions(value, nullptr, nullptr, nullptr);
}

bool HBEnumValueType::valueForUnlocalizedName(Id* value, const QString& name) {
  return valueForUnlocalizedNameContextObjectOptions(value, name, nullptr, nullptr, nullptr);
}
