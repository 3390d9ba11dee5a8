// HBFallbackFormatter: fallback texts for missing values and their removal when parsing.
#include "HBFoundation/ValueTypes/HBFallbackFormatter.h"

#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

HB_IMPLEMENT_CLASS(HBFallbackFormatter, NSFormatter) {}

HBFallbackFormatter::HBFallbackFormatter() = default;
HBFallbackFormatter::~HBFallbackFormatter() = default;

Ref<HBFallbackFormatter> HBFallbackFormatter::initWithFormatterContextOptionsFallbackKeyPath(
    const Ref<NSFormatter>& formatter, const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options,
    const QString& fallbackKeyPath) {
  if (!super::init()) return nullptr;
  HBAssert(formatter, "A fallback formatter needs the formatter it wraps");
  formatter_ = formatter;
  context_ = context;
  options_ = options ? options->copy().as<NSDictionary>() : nullptr;
  fallbackKeyPath_ = fallbackKeyPath;
  return this;
}

Ref<NSDictionary> HBFallbackFormatter::options() const { return options_; }

bool HBFallbackFormatter::shouldFallback() {
  const Ref<NSNumber> importExport =
      options_ ? options_->objectForKey(HBValueTypeFormatterForImportExportKey.string()).as<NSNumber>() : nullptr;
  return !(importExport && importExport->boolValue());
}

QString HBFallbackFormatter::fallbackString() {
  const Id object = object_.lock();
  if (!object) return QString();
  if (const Ref<HBValueType> valueType = object->valueTypeForKeyPath(fallbackKeyPath_)) {
    const Ref<NSFormatter> formatter =
        valueType->formatterForContextOptionsObjectKeyPath(context_, options_, object, fallbackKeyPath_);
    // Tolerant: a fallback key path that the object does not support shows nothing.
    const Id value = object->valueForKeyPathDefaultIfUnsupported(fallbackKeyPath_, nullptr);
    return formatter ? formatter->stringForObjectValue(value) : QString();
  }
  const Ref<NSBundle> bundle = NSBundle::bundleForClass(HBFallbackFormatter::classObject());
  if (!bundle) return QString();
  const Ref<HBLocality> locality = context_ ? context_->locality() : nullptr;
  const QString language = locality ? locality->language() : QString();
  // Without a language the user's preferred languages decide, as for the framework's other texts.
  const Ref<HBLocalizer> localizer = language.isEmpty() ? bundle->localizer() : bundle->localizerForLanguage(language);
  return localizer ? localizer->localizedString(u"fallbackFormatter.default"_qs) : QString();
}

QString HBFallbackFormatter::stringForObjectValue(const Id& value) {
  const QString inner = formatter_->stringForObjectValue(value);
  if (value || !shouldFallback()) return inner;
  const QString suffix = fallbackSuffix();
  if (suffix.isEmpty()) return inner;
  return inner.isEmpty() ? suffix : inner + suffix;
}

bool HBFallbackFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                                                  QString* errorDescription) {
  QString typed = string;
  const QString suffix = shouldFallback() ? fallbackSuffix() : QString();
  if (!suffix.isEmpty() && typed.endsWith(suffix) && typed != suffix) {
    typed.chop(suffix.size());
    // A space typed between the value and the fallback text goes too, unless only spaces remain.
    qsizetype end = typed.size();
    while (end > 0 && typed[end - 1].isSpace()) --end;
    if (end > 0) typed.truncate(end);
  }
  return formatter_->getObjectValueForStringErrorDescription(value, typed, errorDescription);
}

QString HBFallbackFormatter::hb_unlocalizedNameForValue(const Id& value) {
  return formatter_->hb_unlocalizedNameForValue(value);
}
