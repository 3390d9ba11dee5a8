// HBXMLCoder: decoding by element name through the class map.
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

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
