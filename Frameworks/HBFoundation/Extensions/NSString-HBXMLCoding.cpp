// NSString(HBExtensions): the XML form of strings, an element with the text in its "value" attribute.
#include "HBFoundation/Platform/Foundation/NSString.h"

#include "HBFoundation/Extensions/HBXMLCoding-Internal.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"

HB_ON_LOAD {
  HB::registerXMLCoding<NSString>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(NSString::classObject(), QStringLiteral("string"));
}

Ref<NSXMLElement> NSString::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) const {
  Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? QStringLiteral("string") : name);
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(QStringLiteral("value"), string_));
  return element;
}

Ref<NSString> NSString::initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>&,
                                                     Ref<NSError>* error) {
  const Ref<NSXMLNode> attribute = element ? element->attributeForName(QStringLiteral("value")) : nullptr;
  // Without the attribute there is no text to read: an empty string would pass silently as data.
  if (!attribute) {
    if (error) *error = HB::detail::invalidXMLElementError(QStringLiteral("Missing value attribute in XML element: %@"), element);
    return nullptr;
  }
  return initWithString(attribute->stringValue());
}
