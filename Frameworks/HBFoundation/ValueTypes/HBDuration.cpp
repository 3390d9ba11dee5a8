// HBDuration: XML form, equality, and the shared formatter of unit names.
#include "HBFoundation/ValueTypes/HBDuration.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBDurationUnitValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>

HB_IMPLEMENT_CLASS(HBDuration, NSObject) {}

HB_ON_LOAD {
  HB::registerXMLCoding<HBDuration>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBDuration::classObject(), QStringLiteral("duration"));
}

QString HB::unlocalizedNameOfDurationUnit(int32_t unit, bool plural) {
  static const char* const kSingular[] = {"none", "second", "minute", "hour", "day", "week", "month", "quarter", "year"};
  static const char* const kPlural[] = {"none", "seconds", "minutes", "hours", "days", "weeks", "months", "quarters", "years"};
  if (unit < HBDurationUnitNone || unit > HBDurationUnitYear) return QString();
  return QString::fromLatin1(plural ? kPlural[unit] : kSingular[unit]);
}

Ref<NSFormatter> HBDuration::unitFormatter() {
  // The locality of XML coding: English, the non-localised language, so the formatter writes
  // and reads the stored names exactly. The formatter is never changed after it is made, so
  // every thread may share it.
  static NSFormatter* const shared = [] {
    const Ref<HBLocality> locality = HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"en_US"_qs, HBLanguageNonLocalized);
    const Ref<HBDurationUnitValueType> type = HBDurationUnitValueType::alloc()->initWithUsesPluralFormIncludesNoUnit(true, true);
    return type->formatterForContext(ProtoRef<HBValueTypeContext>(locality)).detach();  // kept for the process
  }();
  return shared;
}

Ref<HBDuration> HBDuration::initWithAmountUnit(double amount, HBDurationUnit unit) {
  if (!super::init()) return nullptr;
  amount_ = amount;
  unit_ = unit;
  return this;
}

Ref<NSXMLElement> HBDuration::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"duration"_qs : name);
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(
      u"amount"_qs, HBXMLCoder::XMLCodingForNumber(NSNumber::numberWithDouble(amount_))));
  element->addAttribute(
      NSXMLNode::attributeWithNameStringValue(u"unit"_qs, unitFormatter()->stringForObjectValue(NS::box(int64_t(unit_)))));
  return element;
}

Ref<HBDuration> HBDuration::initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>&,
                                                         Ref<NSError>* error) {
  const Ref<NSXMLNode> amount = element ? element->attributeForName(u"amount"_qs) : nullptr;
  const Ref<NSXMLNode> unit = element ? element->attributeForName(u"unit"_qs) : nullptr;
  if (!amount || !unit) {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement,
                                                  u"Invalid duration XML element: %@"_qs, element);
    }
    return nullptr;
  }
  Id unitValue;
  if (!unitFormatter()->getObjectValueForStringError(&unitValue, unit->stringValue(), error)) return nullptr;
  const Ref<NSNumber> unitNumber = unitValue.as<NSNumber>();
  return initWithAmountUnit(NS::doubleValue(amount->stringValue()),
                            HBDurationUnit(unitNumber ? int32_t(unitNumber->longLongValue()) : int32_t(HBDurationUnitNone)));
}

bool HBDuration::isEqual(const NSObject* other) const {
  const auto* duration = dynamic_cast<const HBDuration*>(other);
  return duration && duration->unit_ == unit_ && duration->amount_ == amount_;
}

uint64_t HBDuration::hash() const {
  return uint64_t(std::hash<double>()(amount_)) * 37 + uint64_t(unit_);
}

QString HBDuration::description() const {
  return NS::stringWithFormat(u"%g %@"_qs, amount_, HB::unlocalizedNameOfDurationUnit(unit_, true));
}
