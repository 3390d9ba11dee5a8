// NSNumber(HBExtensions): fuzzy equality, booleans, numbers from text and their XML form.
#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include "HBFoundation/Extensions/HBXMLCoding-Internal.h"
#include "HBFoundation/ValueTypes/HBStringRepresentation.h"
#include "HBFoundation/ValueTypes/HBStringRepresentationInitializer.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <cmath>

HB_ON_LOAD {
  HB::registerXMLCoding(
      NSNumber::classObject(),
      [](NSObject* object, const QString& name, const Ref<HBXMLCoder>& coder) {
        return static_cast<NSNumber*>(object)->XMLElementWithNameCoder(name, coder);
      },
      // Numbers are shared values: the reader answers one, never fills a fresh instance.
      [](NSClass*, const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder, Ref<NSError>* error) -> Id {
        return NSNumber::alloc()->initWithXMLElementCoderError(element, coder, error);
      });
  NSClassBuilder builder(NSNumber::classObject());
  builder.adopts(HBStringRepresentation::protocolObject());
  HB_STRING_REPRESENTATION_INITIALIZER(builder, NSNumber);
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(NSNumber::classObject(), QStringLiteral("number"));
}

Ref<NSNumber> NSNumber::initWithStringRepresentationError(const QString& string, Ref<NSError>*) {
  if (string == QLatin1String("0")) return numberWithInteger(0);
  const double value = NS::doubleValue(string);
  if (value != 0) return numberWithDouble(value);
  // Any other text reading as 0 is a boolean word, or nothing.
  if (string.startsWith(u'y') || string.startsWith(u't')) return yes();
  if (string.startsWith(u'n') || string.startsWith(u'f')) return no();
  return nullptr;
}

// Read again by initWithStringRepresentationError, so a plain double keeps every bit;
// subclasses with a value of their own (decimal numbers) keep their description.
QString NSNumber::stringRepresentation() const {
  if (kind_ == KindDouble && class_() == NSNumber::classObject()) return HB::detail::roundTripDoubleText(value_.d);
  return description();
}

bool NSNumber::isEqualFuzzy(const Id& other) {
  const auto* number = dynamic_cast<const NSNumber*>(other.get());
  if (!number) return false;
  if (kind_ != KindDouble && number->kind_ != KindDouble) return isEqualToNumber(number);
  const double a = doubleValue(), b = number->doubleValue();
  return std::fabs(a - b) <= 1e-7 * std::max(std::fabs(a), std::fabs(b));
}

Ref<NSNumber> NSNumber::numberAsBool() const {
  if (kind_ == KindBool) return Ref<NSNumber>(const_cast<NSNumber*>(this));
  return numberWithBool(boolValue());
}

Ref<NSXMLElement> NSNumber::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) const {
  Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? QStringLiteral("number") : name);
  QString text;
  if (kind_ == KindBool) {
    text = value_.b ? QStringLiteral("true") : QStringLiteral("false");
  } else {
    text = stringRepresentation();
  }
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(QStringLiteral("value"), text));
  return element;
}

Ref<NSNumber> NSNumber::initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>&,
                                                     Ref<NSError>* error) {
  const Ref<NSXMLNode> attribute = element ? element->attributeForName(QStringLiteral("value")) : nullptr;
  if (!attribute) {
    if (error) *error = HB::detail::invalidXMLElementError(QStringLiteral("Missing value attribute in XML element: %@"), element);
    return nullptr;
  }
  const QString text = attribute->stringValue();
  if (text == QLatin1String("true")) return yes();
  if (text == QLatin1String("false")) return no();
  return numberWithDouble(NS::doubleValue(text));
}
