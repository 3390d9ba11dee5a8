// HBCurrencyValueType: the currency formatter for a context and negative amounts.
#include "HBFoundation/ValueTypes/HBCurrencyValueType.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBCurrencyFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

HB_IMPLEMENT_CLASS(HBCurrencyValueType, HBDoubleValueType) {}

Ref<NSFormatter> HBCurrencyValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  Ref<HBLocality> locality = context ? context->locality() : nullptr;
  // Without a locality the current locale and its own currency, as a number formatter would.
  if (!locality) locality = HBLocality::alloc()->init();
  const bool importExport = isForImportExport(options);
  const bool hideZeroes =
      !importExport && options && Boxing<QString>::unbox(options->objectForKey(u"zeros"_qs)) == u"hide"_qs;
  const Ref<HBCurrencyFormatter> formatter = HBCurrencyFormatter::alloc()->initWithLocalityHideZeroes(locality, hideZeroes);
  if (importExport) {
    formatter->setMaximumFractionDigits(50);
    formatter->setMinimumFractionDigits(0);
  }
  return formatter;
}

bool HBCurrencyValueType::isNegativeCurrencyValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  return number && number->doubleValue() < 0;
}
