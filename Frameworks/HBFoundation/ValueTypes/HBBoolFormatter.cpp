// HBBoolFormatter: texts of yes/no values and their tolerant parsing.
#include "HBFoundation/ValueTypes/HBBoolFormatter.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

HB_IMPLEMENT_CLASS(HBBoolFormatter, NSFormatter) {}

HBBoolFormatter::HBBoolFormatter() = default;
HBBoolFormatter::~HBBoolFormatter() = default;

Ref<HBBoolFormatter> HBBoolFormatter::init() {
  if (!super::init()) return nullptr;
  bundle_ = NSBundle::bundleForClass(class_());
  return this;
}

Ref<HBLocality> HBBoolFormatter::locality() const { return locality_; }
void HBBoolFormatter::setLocality(const Ref<HBLocality>& locality) { locality_ = locality; }

bool HBBoolFormatter::localizes() {
  return !(locality_ && locality_->language() == HBLanguageNonLocalized);
}

QString HBBoolFormatter::mixedKey() { return localizes() ? u"valueType.bool.mixed"_qs : u"mixed"_qs; }

QString HBBoolFormatter::localizedString(const QString& key) {
  if (!bundle_) return key;
  QString language = locality_ ? locality_->language() : QString();
  if (language.isEmpty()) {
    const Ref<NSArray> preferred = bundle_->preferredLocalizations();
    language = NS::count(preferred) > 0 ? NS::description(preferred->firstObject()) : QString(HBLanguageNonLocalized);
  }
  const Ref<HBLocalizer> localizer = bundle_->localizerForLanguage(language);
  return localizer ? localizer->localizedStringForKeyValue(key, key) : key;
}

QString HBBoolFormatter::stringForObjectValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  if (!number) return QString();
  if (allowsMixed_ && number->doubleValue() == -1) return localizedString(mixedKey());
  const bool truth = number->boolValue();
  if (showsYesAndNo_) return localizedString(truth ? u"yes"_qs : u"no"_qs);
  return localizedString(truth ? u"true"_qs : u"false"_qs);
}

bool HBBoolFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string, QString*) {
  const QString input = HB::stringByTrimmingSpaces(string.toLower());
  if (input.isEmpty()) {
    *value = nullptr;
    return true;
  }
  // The texts are compared as they are: a table that capitalises them matches no lower-case input.
  const auto begins = [&](const QString& key) { return localizedString(key).startsWith(input); };
  if (begins(u"yes"_qs) || begins(u"true"_qs) || input == u"1"_qs) {
    *value = NSNumber::yes();
  } else if (begins(u"no"_qs) || begins(u"false"_qs) || input == u"0"_qs) {
    *value = NSNumber::no();
  } else if (allowsMixed_ && begins(mixedKey())) {
    *value = NS::box(int64_t(-1));
  } else {
    *value = NSNumber::no();
  }
  return true;
}
