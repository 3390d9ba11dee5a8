// NSArray(HBXMLCoding): XML coding of arrays; also the helpers of the collections' coding.
#include "HBFoundation/Platform/Foundation/NSArray.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Extensions/HBXMLCoding-Internal.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

HB_ON_LOAD {
  HB::registerXMLCoding<NSArray>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(NSArray::classObject(), QStringLiteral("array"));
}

namespace HB::detail {

std::vector<Ref<NSXMLElement>> childElements(const Ref<NSXMLElement>& element) {
  std::vector<Ref<NSXMLElement>> elements;
  if (!element) return elements;
  elements.reserve(element->childCount());
  for (uint64_t i = 0; i < element->childCount(); ++i) {
    if (Ref<NSXMLElement> child = element->childAtIndex(i).as<NSXMLElement>()) elements.push_back(child);
  }
  return elements;
}

Ref<NSXMLElement> requiredXMLElement(const Id& object, const QString& name, const Ref<HBXMLCoder>& coder) {
  Ref<NSXMLElement> element = HB::XMLElementForObject(object, name, coder);
  if (!element) {
    NSException::raise(NSInvalidArgumentException,
                       QStringLiteral("%1 takes no part in XML coding").arg(object ? object->className() : QStringLiteral("nil")));
  }
  return element;
}

Id objectFromXMLElement(NSClass* cls, const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                        Ref<NSError>* error) {
  if (cls) return HB::objectOfClassWithXMLElement(cls, element, coder, error);
  return coder->decodeObjectFromXMLElementError(element, error);
}

Ref<NSError> invalidXMLElementError(const QString& format, const Id& element) {
  return NSError::errorWithDomainCodeLocalizationContextFormat(HBErrorDomain, HBErrorCodeInvalidXMLElement, Id(), format,
                                                               element);
}

}  // namespace HB::detail

Ref<NSXMLElement> NSArray::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) const {
  return XMLElementWithNameElementsNameCoder(name, QString(), coder);
}

Ref<NSXMLElement> NSArray::XMLElementWithNameElementsNameCoder(const QString& name, const QString& elementsName,
                                                               const Ref<HBXMLCoder>& coder) const {
  Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? QStringLiteral("array") : name);
  for (const Id& object : *this) element->addChild(HB::detail::requiredXMLElement(object, elementsName, coder));
  return element;
}

Ref<NSArray> NSArray::initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                   Ref<NSError>* error) {
  return initWithXMLElementElementsClassCoderError(element, nullptr, coder, error);
}

Ref<NSArray> NSArray::initWithXMLElementElementsClassCoderError(const Ref<NSXMLElement>& element,
                                                                NSClass* elementsClass, const Ref<HBXMLCoder>& coder,
                                                                Ref<NSError>* error) {
  const Ref<HBXMLCoder> usedCoder = coder ? coder : HBXMLCoder::alloc()->init();
  const std::vector<Ref<NSXMLElement>> children = HB::detail::childElements(element);
  std::vector<Id> objects;
  objects.reserve(children.size());
  for (const Ref<NSXMLElement>& child : children) {
    Id object = HB::detail::objectFromXMLElement(elementsClass, child, usedCoder, error);
    if (!object) return nullptr;  // the child's error stands; nothing partial remains
    objects.push_back(std::move(object));
  }
  return initWithVector(std::move(objects));
}
