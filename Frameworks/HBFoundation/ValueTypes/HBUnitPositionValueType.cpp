// HBUnitPositionValueType: the four positions, their names and the sample-text formatter.
#include "HBFoundation/ValueTypes/HBUnitPositionValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBUnitPositionFormatter.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBUnitPositionValueType, HBEnumValueType) {}

HBPresetValuesMode HBUnitPositionValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  static HBValueGroup* const positions = [] {
    std::vector<Id> numbers;
    for (int32_t position = 0; position < 4; ++position) numbers.push_back(NSNumber::numberWithInt(position));
    return HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(numbers))).detach();  // frozen, kept
  }();
  if (values) *values = positions;
  return HBPresetValuesModeExclusive;
}

Ref<NSArray> HBUnitPositionValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  static NSArray* const names = NSArray::of({u"afterAmount"_qs, u"beforeAmount"_qs, u"afterAmountWithSpace"_qs,
                                             u"beforeAmountWithSpace"_qs})
                                    .detach();  // kept for the process; immutable
  return names;
}

QString HBUnitPositionValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return u"valueType.unitPosition."_qs;
}

Ref<NSFormatter> HBUnitPositionValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id& object,
    const QString& keyPath) {
  if (options && Boxing<bool>::unbox(options->objectForKey(HBValueTypeFormatterForImportExportKey.string()))) {
    return super::directFormatterForContextOptionsObjectKeyPath(context, options, object, keyPath);
  }
  const Ref<HBLocality> locality = context ? context->locality() : nullptr;
  QString symbol;
  if (locality) {
    // A locality without a symbol of its own shows amounts with its locale's symbol.
    symbol = locality->currencySymbol();
    if (symbol.isNull()) symbol = locality->locale()->currencySymbol();
  }
  const Ref<HBUnitPositionFormatter> formatter = HBUnitPositionFormatter::alloc()->init();
  formatter->setUnit(symbol);
  return formatter;
}

Id HBUnitPositionValueType::formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                            const Ref<NSDictionary>& options,
                                                                            const Id&, const QString&) {
  return classAndOptionsFormatterCacheKey(options);
}

bool HBUnitPositionValueType::formatterCacheKeyDependsOnOptionsOnly() { return true; }
