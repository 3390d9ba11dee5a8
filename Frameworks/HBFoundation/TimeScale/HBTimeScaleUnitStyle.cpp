// HBTimeScaleUnitStyle: reading from the resource and the English description.
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"

#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

HB_IMPLEMENT_CLASS(HBTimeScaleUnitStyle, NSObject) {
  b.property("identifier", &HBTimeScaleUnitStyle::identifier);
  b.property("format", &HBTimeScaleUnitStyle::format);
  b.property("descriptionFormat", &HBTimeScaleUnitStyle::descriptionFormat);
}

namespace {

constexpr double kThirtyDays = 2592000;

// A present entry must be a string; a missing or empty one takes the fallback.
QString optionalString(const Ref<NSDictionary>& dictionary, const QString& key, const QString& fallback,
                       bool& isValid) {
  const Id value = dictionary->objectForKey(key);
  isValid = !value || value.as<NSString>();
  const QString text = value.as<NSString>() ? value.as<NSString>()->string() : QString();
  return text.isEmpty() ? fallback : text;
}

}  // namespace

Ref<HBTimeScaleUnitStyle> HBTimeScaleUnitStyle::initWithDictionary(const Ref<NSDictionary>& dictionary) {
  if (!super::init()) return nullptr;
  const Ref<NSString> format = dictionary ? dictionary->objectForKey(u"format"_qs).as<NSString>() : nullptr;
  HBAssert(format && !format->string().isEmpty(), "Invalid 'format' for time scale unit");
  format_ = format->string();
  bool isValid = true;
  descriptionFormat_ = optionalString(dictionary, u"descriptionFormat"_qs, format_, isValid);
  HBAssert(isValid, "Invalid 'descriptionFormat' for time scale unit");
  identifier_ = optionalString(dictionary, u"identifier"_qs, format_, isValid);
  HBAssert(isValid, "Invalid 'identifier' for time scale unit");
  return this;
}

QString HBTimeScaleUnitStyle::description() const {
  const Ref<HBLocality> locality = HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"en-US"_qs, u"English"_qs);
  const Ref<HBDateDisplayFormatter> formatter = HBDateDisplayFormatter::alloc()->initWithLocality(locality);
  // The formatter holds its localizing context weakly; the bundle keeps its localizers.
  const Ref<HBLocalizer> localizer =
      NSBundle::bundleForClass(HBTimeScaleUnitStyle::classObject())->localizerForLanguage(u"English"_qs);
  formatter->setLocalizingContext(localizer);
  formatter->setLocalizationPrefix(u"timescale."_qs);
  const Ref<NSDate> now = NSDate::date();
  formatter->setStartDate(now);
  formatter->setEndDate(now->dateByAddingTimeInterval(kThirtyDays));
  formatter->setDateFormat(descriptionFormat_);
  return NS::stringWithFormat(u"HBTimeScaleStyle '%@' (%@)"_qs, identifier_, formatter->stringFromDate(now));
}
