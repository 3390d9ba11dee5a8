// NSSet(HBXMLCoding): XML coding of sets.
#include "HBFoundation/Platform/Foundation/NSSet.h"

#include "HBFoundation/Extensions/HBXMLCoding-Internal.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/XML/HBXMLCoding.h"

HB_ON_LOAD {
  HB::registerXMLCoding<NSSet>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(NSSet::classObject(), QStringLiteral("set"));
}

Ref<NSXMLElement> NSSet::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) const {
  return XMLElementWithNameElementsNameCoder(name, QString(), coder);
}

Ref<NSXMLElement> NSSet::XMLElementWithNameElementsNameCoder(const QString& name, const QString& elementsName,
                                                             const Ref<HBXMLCoder>& coder) const {
  Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? QStringLiteral("set") : name);
  enumerateObjectsUsingBlock([&](const Id& object, bool&) {
    element->addChild(HB::detail::requiredXMLElement(object, elementsName, coder));
  });
  return element;
}

Ref<NSSet> NSSet::initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                               Ref<NSError>* error) {
  return initWithXMLElementElementsClassCoderError(element, nullptr, coder, error);
}

Ref<NSSet> NSSet::initWithXMLElementElementsClassCoderError(const Ref<NSXMLElement>& element, NSClass* elementsClass,
                                                            const Ref<HBXMLCoder>& coder, Ref<NSError>* error) {
  const Ref<HBXMLCoder> usedCoder = coder ? coder : HBXMLCoder::alloc()->init();
  const std::vector<Ref<NSXMLElement>> children = HB::detail::childElements(element);
  Storage members;
  members.reserve(children.size());
  for (const Ref<NSXMLElement>& child : children) {
    Id object = HB::detail::objectFromXMLElement(elementsClass, child, usedCoder, error);
    if (!object) return nullptr;
    members.insert(std::move(object));
  }
  members_ = std::move(members);
  return this;
}
