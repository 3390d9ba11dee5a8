// NSDictionary(HBXMLCoding): XML coding of dictionaries, with string keys or key objects.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"

#include "HBFoundation/Extensions/HBXMLCoding-Internal.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

HB_ON_LOAD {
  HB::registerXMLCoding<NSDictionary>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(NSDictionary::classObject(), QStringLiteral("dictionary"));
}

namespace {

// The shared steps of both readings; `makeKey` turns a "key" element into the key or fails.
template <class MakeKey>
bool readPairs(const Ref<NSXMLElement>& element, NSClass* valueClass, const Ref<HBXMLCoder>& coder,
               Ref<NSError>* error, MakeKey makeKey, HB::detail::DictionaryStorage& entries) {
  const std::vector<Ref<NSXMLElement>> children = HB::detail::childElements(element);
  if (children.size() % 2 != 0) {
    if (error) {
      *error = HB::detail::invalidXMLElementError(QStringLiteral("Dictionary element must have even number of children: %@"),
                                                  element);
    }
    return false;
  }
  entries.reserve(children.size() / 2);
  for (size_t i = 0; i < children.size(); i += 2) {
    const Ref<NSXMLElement>& keyElement = children[i];
    if (keyElement->name() != QLatin1String("key")) {
      if (error) *error = HB::detail::invalidXMLElementError(QStringLiteral("Expected <key> element but found: %@"), keyElement);
      return false;
    }
    Id key = makeKey(keyElement);
    if (!key) return false;
    Id value = HB::detail::objectFromXMLElement(valueClass, children[i + 1], coder, error);
    if (!value) return false;
    // A later equal key replaces an earlier one; keys are copied as on insertion.
    entries.insert_or_assign(key->copy(), std::move(value));
  }
  return true;
}

}  // namespace

Ref<NSXMLElement> NSDictionary::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) const {
  Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? QStringLiteral("dictionary") : name);
  enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    const auto* string = dynamic_cast<const NSString*>(key.get());
    if (!string) {
      NSException::raise(NSInvalidArgumentException,
                         QStringLiteral("XML coding of a dictionary needs string keys, not %1").arg(key->className()));
    }
    Ref<NSXMLElement> keyElement = NSXMLNode::elementWithName(QStringLiteral("key"));
    keyElement->addAttribute(NSXMLNode::attributeWithNameStringValue(QStringLiteral("value"), string->string()));
    element->addChild(keyElement);
    element->addChild(HB::detail::requiredXMLElement(value, QString(), coder));
  });
  return element;
}

Ref<NSXMLElement> NSDictionary::XMLElementWithNameWithKeyObjectsAndValueNameCoder(const QString& name,
                                                                                  const QString& valueName,
                                                                                  const Ref<HBXMLCoder>& coder) const {
  Ref<NSXMLElement> element =
      NSXMLNode::elementWithName(name.isNull() ? QStringLiteral("dictionaryWithKeyObjects") : name);
  enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    element->addChild(HB::detail::requiredXMLElement(key, QStringLiteral("key"), coder));
    element->addChild(HB::detail::requiredXMLElement(value, valueName, coder));
  });
  return element;
}

Ref<NSDictionary> NSDictionary::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                             const Ref<HBXMLCoder>& coder, Ref<NSError>* error) {
  const Ref<HBXMLCoder> usedCoder = coder ? coder : HBXMLCoder::alloc()->init();
  const auto stringKey = [&](const Ref<NSXMLElement>& keyElement) -> Id {
    const Ref<NSXMLNode> attribute = keyElement->attributeForName(QStringLiteral("value"));
    // A key without its text must not become an entry without a key.
    if (!attribute) {
      if (error) *error = HB::detail::invalidXMLElementError(QStringLiteral("Expected <key> element but found: %@"), keyElement);
      return nullptr;
    }
    return Id(attribute->stringValue());
  };
  HB::detail::DictionaryStorage entries;
  if (!readPairs(element, nullptr, usedCoder, error, stringKey, entries)) return nullptr;
  entries_ = std::move(entries);
  return this;
}

Ref<NSDictionary> NSDictionary::initWithXMLElementKeyClassValueClassCoderError(const Ref<NSXMLElement>& element,
                                                                               NSClass* keyClass, NSClass* valueClass,
                                                                               const Ref<HBXMLCoder>& coder,
                                                                               Ref<NSError>* error) {
  HBAssert(keyClass, "reading a dictionary with key objects needs the key class");
  const Ref<HBXMLCoder> usedCoder = coder ? coder : HBXMLCoder::alloc()->init();
  const auto objectKey = [&](const Ref<NSXMLElement>& keyElement) -> Id {
    return HB::objectOfClassWithXMLElement(keyClass, keyElement, usedCoder, error);
  };
  HB::detail::DictionaryStorage entries;
  if (!readPairs(element, valueClass, usedCoder, error, objectKey, entries)) return nullptr;
  entries_ = std::move(entries);
  return this;
}
