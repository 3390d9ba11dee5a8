// HBPercentValueType: the percent formatter, the suggested fractions and the width steps.
#include "HBFoundation/ValueTypes/HBPercentValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBNumberFormatter.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBPercentValueType, HBDoubleValueType) {}

namespace {
const QString kTrailingZeros = u"trailingZeros"_qs;
}  // namespace

Ref<NSFormatter> HBPercentValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  const Ref<HBNumberFormatter> formatter = numberFormatterForContext(context);
  // The style first: setting it resets the digits the recipe sets.
  formatter->setNumberStyle(NSNumberFormatterPercentStyle);
  applyFormatOptionsToFormatter(options, formatter);
  if (!isForImportExport(options) && !(options && options->objectForKey(u"numberOfDecimals"_qs))) {
    formatter->setMaximumFractionDigits(2);
    formatter->setMinimumFractionDigits(0);
  }
  return formatter;
}

HBPresetValuesMode HBPercentValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>& context, const Id& object, const Ref<NSDictionary>& options,
    Ref<HBValueGroup>* values) {
  if (presetValuesBlock()) return super::presetValuesModeForContextObjectOptionsValues(context, object, options, values);
  static HBValueGroup* const fractions = [] {
    std::vector<Id> made;
    // i × 0.1, not i / 10: the fourth is 0.30000000000000004, as the stored values have it.
    for (int i = 0; i <= 10; ++i) made.push_back(NSNumber::numberWithDouble(i * 0.1));
    Ref<HBValueGroup> group = HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(made)));
    group->retain();  // kept for the process; frozen, so any thread may walk it
    return group.get();
  }();
  if (values) *values = fractions;
  return HBPresetValuesModeSuggestions;
}

Ref<NSArray> HBPercentValueType::formatterOptionsForDescendingWidths() {
  static NSArray* const widths = [] {
    Ref<NSArray> made = NSArray::of({NSDictionary::of({{Id(kTrailingZeros), Id(u"show"_qs)}}),
                                     NSDictionary::of({{Id(kTrailingZeros), Id(u"hide"_qs)}})});
    made->retain();  // kept for the process
    return made.get();
  }();
  return widths;
}

Ref<NSDictionary> HBPercentValueType::formatterOptionsAppendWithDescendingWidths(const Ref<NSDictionary>& options,
                                                                                const Ref<NSDictionary>& step) {
  static NSArray* const formats = [] {
    Ref<NSArray> made = NSArray::of({Id(u"show"_qs), Id(u"hide"_qs)});
    made->retain();  // kept for the process
    return made.get();
  }();
  return formatterOptionsAppendWithDescendingWidthsFormatsOrderedFormatKey(options, step, formats, kTrailingZeros);
}

QString HBPercentValueType::dimensionIdentifier() { return u"%"_qs; }
