// HBFixableDate: creation, the fixed flag, equality and the XML form.
#include "HBFoundation/ValueTypes/HBFixableDate.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBISODateFormatter.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <cmath>

HB_IMPLEMENT_CLASS(HBFixableDate, NSDate) { HB_INITIALIZER(b, "init", HBFixableDate, init); }

HB_ON_LOAD {
  HB::registerXMLCoding<HBFixableDate>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBFixableDate::classObject(), u"fixableDate"_qs);
}

namespace {
const QString kValueAttribute = u"value"_qs;
const QString kFixedAttribute = u"fixed"_qs;
const QString kTrue = u"true"_qs;
}  // namespace

// MARK: Creation

Ref<HBFixableDate> HBFixableDate::dateWithTimeIntervalSinceReferenceDateFixed(NSTimeInterval seconds, bool fixed) {
  return alloc()->initWithTimeIntervalSinceReferenceDateFixed(seconds, fixed);
}

Ref<HBFixableDate> HBFixableDate::initWithTimeIntervalSinceReferenceDateFixed(NSTimeInterval seconds, bool fixed) {
  if (!super::initWithTimeIntervalSinceReferenceDate(seconds)) return nullptr;
  fixed_ = fixed;
  return this;
}

Ref<HBFixableDate> HBFixableDate::initWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
  return initWithTimeIntervalSinceReferenceDateFixed(seconds, false);
}

Ref<HBFixableDate> HBFixableDate::initWithDateFixed(const Ref<NSDate>& date, bool fixed) {
  if (!date) return nullptr;
  return initWithTimeIntervalSinceReferenceDateFixed(date->timeIntervalSinceReferenceDate(), fixed);
}

Ref<HBFixableDate> HBFixableDate::init() {
  return initWithTimeIntervalSinceReferenceDateFixed(meta<NSDate>().timeIntervalSinceReferenceDate(), false);
}

// MARK: The flag

Ref<HBFixableDate> HBFixableDate::dateWithFixed(bool fixed) const {
  if (fixed == fixed_) return Ref<HBFixableDate>(const_cast<HBFixableDate*>(this));
  return dateWithTimeIntervalSinceReferenceDateFixed(timeIntervalSinceReferenceDate(), fixed);
}

Ref<HBFixableDate> HBFixableDate::asFixableDate() const { return Ref<HBFixableDate>(const_cast<HBFixableDate*>(this)); }

Ref<NSDate> HBFixableDate::asNSDate() const {
  return NSDate::dateWithTimeIntervalSinceReferenceDate(timeIntervalSinceReferenceDate());
}

Ref<NSDate> HBFixableDate::dateByAddingTimeInterval(NSTimeInterval seconds) const {
  return dateWithTimeIntervalSinceReferenceDateFixed(timeIntervalSinceReferenceDate() + seconds, fixed_);
}

// MARK: XML

Ref<NSXMLElement> HBFixableDate::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"fixableDate"_qs : name);
  element->addAttribute(
      NSXMLNode::attributeWithNameStringValue(kValueAttribute, HBXMLCoder::XMLDateFormatter()->stringFromDate(this)));
  if (fixed_) element->addAttribute(NSXMLNode::attributeWithNameStringValue(kFixedAttribute, kTrue));
  return element;
}

Ref<HBFixableDate> HBFixableDate::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                               const Ref<HBXMLCoder>&, Ref<NSError>* error) {
  const Ref<NSXMLNode> value = element ? element->attributeForName(kValueAttribute) : nullptr;
  const Ref<NSDate> date = value ? HBXMLCoder::XMLDateFormatter()->dateFromString(value->stringValue()) : nullptr;
  if (!date) {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement,
                                                  u"Invalid fixable date XML element: %@"_qs, element);
    }
    return nullptr;
  }
  const Ref<NSXMLNode> fixed = element->attributeForName(kFixedAttribute);
  return initWithTimeIntervalSinceReferenceDateFixed(date->timeIntervalSinceReferenceDate(),
                                                     fixed && fixed->stringValue() == kTrue);
}

// MARK: NSObject

bool HBFixableDate::isEqual(const NSObject* other) const {
  const auto* date = dynamic_cast<const HBFixableDate*>(other);
  return date && date->fixed_ == fixed_ && date->timeIntervalSinceReferenceDate() == timeIntervalSinceReferenceDate();
}

bool HBFixableDate::isEqualFuzzy(const Id& other) {
  const Ref<HBFixableDate> date = other.as<HBFixableDate>();
  if (!date || date->fixed_ != fixed_) return false;
  const double mine = timeIntervalSinceReferenceDate();
  const double theirs = date->timeIntervalSinceReferenceDate();
  return std::fabs(mine - theirs) <= 1e-7 * std::max(std::fabs(mine), std::fabs(theirs));
}

QString HBFixableDate::description() const {
  const QString date = super::description();
  return fixed_ ? date + u" !"_qs : date;
}

QString HBFixableDate::descriptionWithLocale(const Id&) const { return description(); }
