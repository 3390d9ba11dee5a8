// NSNull(HBExtensions): XML coding of the null object.
#include "HBFoundation/Platform/Foundation/NSNull.h"

#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSXMLElement.h"

HB_ON_LOAD {
  // The reader hands out the shared object: a decoded null must be identical to NSNull::null().
  HB::registerXMLCoding(
      NSNull::classObject(),
      [](NSObject* object, const QString& name, const Ref<HBXMLCoder>& coder) {
        return static_cast<NSNull*>(object)->XMLElementWithNameCoder(name, coder);
      },
      [](NSClass*, const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder, Ref<NSError>* error) -> Id {
        return NSNull::null()->initWithXMLElementCoderError(element, coder, error);
      });
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(NSNull::classObject(), QStringLiteral("null"));
}

Ref<NSXMLElement> NSNull::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) const {
  return NSXMLNode::elementWithName(name.isNull() ? QStringLiteral("null") : name);
}

Ref<NSNull> NSNull::initWithXMLElementCoderError(const Ref<NSXMLElement>&, const Ref<HBXMLCoder>&, Ref<NSError>*) {
  return NSNull::null();
}
