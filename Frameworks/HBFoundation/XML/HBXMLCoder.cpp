// HBXMLCoder: decoding by element name through the class map.
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBISODateFormatter.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <charconv>
#include <cmath>

HB_IMPLEMENT_CLASS(HBXMLCoder, NSObject) {}

Ref<HBXMLCoder> HBXMLCoder::init() { return initWithClassMap(nullptr); }

Ref<HBXMLClassMap> HBXMLCoder::classMap() const { return classMap_; }

Ref<HBXMLCoder> HBXMLCoder::initWithClassMap(const Ref<HBXMLClassMap>& classMap) {
  classMap_ = classMap ? classMap : HBXMLClassMap::sharedMap();
  return this;
}

Id HBXMLCoder::decodeObjectFromXMLElementError(const Ref<NSXMLElement>& element, Ref<NSError>* error) {
  if (!element) return nullptr;
  NSClass* cls = classMap_->objectClassForElementName(element->name());
  if (!cls || !HB::classTakesPartInXMLCoding(cls)) {
    if (error) {
      *error = NSError::errorWithDomainCodeLocalizationContextFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement, Id(),
                                                                     QStringLiteral("Unknown XML element: %@"), element);
    }
    return nullptr;
  }
  return HB::objectOfClassWithXMLElement(cls, element, Ref<HBXMLCoder>(this), error);
}

Id HBXMLCoder::ClassMethods::decodeObjectFromXMLElementError(const Ref<NSXMLElement>& element,
                                                             Ref<NSError>* error) const {
  const Ref<HBXMLCoder> coder = self()->createInstance().as<HBXMLCoder>();
  HBAssert(coder, "%@ cannot make a coder", self());
  return coder->initWithClassMap(nullptr)->decodeObjectFromXMLElementError(element, error);
}

namespace {

template <class F>
QString shortestText(F value) {
  if (value == 0) return QStringLiteral("0");  // also for -0, as the coder has always written it
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

QString HBXMLCoder::XMLCodingForDouble(double value) { return shortestText(value); }

QString HBXMLCoder::XMLCodingForFloat(float value) { return shortestText(value); }

QString HBXMLCoder::XMLCodingForNumber(const Ref<NSNumber>& number) {
  if (!number) return QString();
  switch (number->kind()) {
    case NSNumber::KindDouble: return XMLCodingForDouble(number->doubleValue());
    case NSNumber::KindUInt64: return QString::number(number->unsignedLongLongValue());
    case NSNumber::KindBool:
    case NSNumber::KindInt64: return QString::number(number->longLongValue());
  }
  return QString();
}

Ref<HBISODateFormatter> HBXMLCoder::XMLDateFormatter() {
  thread_local const Ref<HBISODateFormatter> formatter = [] {
    const Ref<HBISODateFormatter> made = HBISODateFormatter::alloc()->init();
    made->setStyle(HBISODateFormatterStyleDateTime);
    made->setCalendar(NSCalendar::GMTCalendar());  // shared and never changed
    return made;
  }();
  return formatter;
}
