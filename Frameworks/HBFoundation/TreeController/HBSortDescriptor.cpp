// HBSortDescriptor: reading values under the descriptor's classes, comparing descriptors, stored forms.
#include "HBFoundation/TreeController/HBSortDescriptor.h"

#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCoder.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>

HB_IMPLEMENT_CLASS(HBSortDescriptor, NSObject) {
  b.adopts(NSSecureCoding::protocolObject());
  b.adopts(HBPListCoding::protocolObject());
  HB_INITIALIZER(b, "initWithCoder:", HBSortDescriptor, initWithCoder);
  b.property("keyPath", &HBSortDescriptor::keyPath);
  b.property("ascending", &HBSortDescriptor::ascending);
  b.property("objectClasses", &HBSortDescriptor::objectClasses);
  b.property("reversedSortDescriptor", &HBSortDescriptor::reversedSortDescriptor);
}

HB_ON_LOAD {
  HB::registerXMLCoding<HBSortDescriptor>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBSortDescriptor::classObject(),
                                                           u"sortDescriptor"_qs);
}

namespace {

const NSClass* classOf(const Id& member) { return dynamic_cast<const NSClass*>(member.get()); }

}  // namespace

Ref<HBSortDescriptor> HBSortDescriptor::sortDescriptorWithKeyPathAscending(const QString& keyPath,
                                                                           bool ascending) {
  return alloc()->initWithKeyPathAscendingObjectClasses(keyPath, ascending, nullptr);
}

Ref<HBSortDescriptor> HBSortDescriptor::sortDescriptorWithKeyPathAscendingObjectClasses(
    const QString& keyPath, bool ascending, const Ref<NSSet>& objectClasses) {
  return alloc()->initWithKeyPathAscendingObjectClasses(keyPath, ascending, objectClasses);
}

Ref<HBSortDescriptor> HBSortDescriptor::initWithKeyPathAscendingObjectClasses(
    const QString& keyPath, bool ascending, const Ref<NSSet>& objectClasses) {
  if (!super::init()) return nullptr;
  keyPath_ = NSKeyPath::keyPathWithString(keyPath);
  ascending_ = ascending;
  objectClasses_ = objectClasses ? objectClasses->copy().as<NSSet>() : nullptr;
  return this;
}

QString HBSortDescriptor::keyPath() const { return keyPath_ ? keyPath_->string() : QString(); }

Ref<HBSortDescriptor> HBSortDescriptor::reversedSortDescriptor() const {
  return class_()->createInstance().as<HBSortDescriptor>()->initWithKeyPathAscendingObjectClasses(
      keyPath(), !ascending_, objectClasses_);
}

bool HBSortDescriptor::isObjectInClasses(const Id& object) const {
  if (!objectClasses_) return true;
  if (!object) return false;
  return objectClasses_->any([&](const Id& member) {
    const NSClass* objectClass = classOf(member);
    return objectClass && object->isKindOfClass(objectClass);
  });
}

Id HBSortDescriptor::valueForObject(const Id& object) const {
  if (!object || !isObjectInClasses(object)) return nullptr;
  return keyPath_ ? keyPath_->valueForObject(object) : object;
}

// MARK: Classes by name

Ref<NSArray> HBSortDescriptor::objectClassesNames() const {
  std::vector<QString> names;
  if (objectClasses_) {
    for (const Id& member : objectClasses_->enumerable()) {
      if (const NSClass* cls = classOf(member)) names.push_back(cls->name());
    }
  }
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
  std::vector<Id> objects(names.begin(), names.end());
  return NSArray::arrayWithVector(std::move(objects));
}

Ref<NSSet> HBSortDescriptor::objectClassesFromNames(const Ref<NSArray>& names) {
  if (NS::count(names) == 0) return nullptr;
  const Ref<NSMutableSet> classes = NSMutableSet::set();
  for (const Id& name : names->enumerable()) {
    NSClass* cls = NSClassFromString(Boxing<QString>::unbox(name));
    if (!cls) return nullptr;
    classes->addObject(Id(cls));
  }
  return classes->copy().as<NSSet>();
}

Ref<NSArray> HBSortDescriptor::descriptorsMatchingObjectClassInDescriptors(const NSClass* cls,
                                                                           const Ref<NSArray>& descriptors) {
  const Ref<NSMutableArray> result = NSMutableArray::array();
  if (!cls) return result;
  for (const Id& element : NS::enumerable(descriptors)) {
    const Ref<HBSortDescriptor> descriptor = element.as<HBSortDescriptor>();
    if (!descriptor) continue;
    const bool applies =
        !descriptor->objectClasses_ || descriptor->objectClasses_->any([&](const Id& member) {
          const NSClass* limit = classOf(member);
          return limit && cls->isSubclassOfClass(limit);
        });
    if (!applies) continue;
    result->addObject(
        descriptor->class_()->createInstance().as<HBSortDescriptor>()->initWithKeyPathAscendingObjectClasses(
            descriptor->keyPath(), descriptor->ascending_,
            NSSet::setWithObject(Id(const_cast<NSClass*>(cls)))));
  }
  return result;
}

Ref<NSArray> HBSortDescriptor::descriptorsNotMatchingObjectClassInDescriptors(
    const NSClass* cls, const Ref<NSArray>& descriptors) {
  const Ref<NSMutableArray> result = NSMutableArray::array();
  for (const Id& element : NS::enumerable(descriptors)) {
    const Ref<HBSortDescriptor> descriptor = element.as<HBSortDescriptor>();
    if (!descriptor || !descriptor->objectClasses_) continue;
    const bool matches = cls && descriptor->objectClasses_->any([&](const Id& member) {
      const NSClass* limit = classOf(member);
      return limit && cls->isSubclassOfClass(limit);
    });
    if (!matches) result->addObject(descriptor);
  }
  return result;
}

// MARK: Comparing descriptors

int64_t HBSortDescriptor::compareToSortDescriptor(const Ref<HBSortDescriptor>& other) const {
  if (!other || keyPath() != other->keyPath()) return 0;
  return ascending_ == other->ascending_ ? 1 : -1;
}

int64_t HBSortDescriptor::compareSortDescriptorsWithDescriptors(const Ref<NSArray>& first,
                                                                const Ref<NSArray>& second) {
  const uint64_t common = std::min(NS::count(first), NS::count(second));
  int64_t shared = 0;
  for (uint64_t i = 0; i < common; ++i) {
    const Ref<HBSortDescriptor> a = first->objectAtIndex(i).as<HBSortDescriptor>();
    const int64_t result =
        a ? a->compareToSortDescriptor(second->objectAtIndex(i).as<HBSortDescriptor>()) : 0;
    if (result == 0 || (i > 0 && result != shared)) return 0;
    shared = result;
  }
  return shared;
}

// MARK: Property-list form

Id HBSortDescriptor::pListRepresentationWithObjectClasses(bool withObjectClasses) const {
  const Ref<HBMutableOrderedDictionary> pList = HBMutableOrderedDictionary::dictionaryWithCapacity(3);
  // A descriptor of the object itself has no key path; it is written as the empty string,
  // which reads back as the same descriptor (a nil object cannot go into the dictionary).
  const QString path = keyPath();
  pList->setObjectForKey(path.isNull() ? u""_qs : path, u"keyPath"_qs);
  pList->setObjectForKey(NSNumber::numberWithBool(ascending_), u"ascending"_qs);
  if (withObjectClasses && NS::count(objectClasses_) > 0)
    pList->setObjectForKey(objectClassesNames(), u"objectClasses"_qs);
  return pList;
}

Id HBSortDescriptor::pListRepresentationWithOptionsContext(const Ref<NSDictionary>&, const Id&) {
  return pListRepresentationWithObjectClasses(true);
}

Id HBSortDescriptor::initWithPListContextError(const Id& pList, const Id&, Ref<NSError>* error) {
  const auto fail = [&]() -> Id {
    if (error) {
      *error = NSError::errorWithDomainCodeLocalizationContextFormat(
          HBErrorDomain, 33, Id(), u"Invalid sort descriptor plist: %@"_qs, pList);
    }
    return nullptr;
  };
  const Ref<NSDictionary> dictionary = pList.as<NSDictionary>();
  if (!dictionary) return fail();
  const Id keyPath = dictionary->objectForKey(u"keyPath"_qs);
  const Id ascending = dictionary->objectForKey(u"ascending"_qs);
  const Id names = dictionary->objectForKey(u"objectClasses"_qs);
  if (!keyPath.as<NSString>() || (ascending && !ascending.as<NSNumber>()) ||
      (names && !names.as<NSArray>())) {
    return fail();
  }
  Ref<NSSet> classes;
  if (NS::count(names) > 0) {
    classes = objectClassesFromNames(names.as<NSArray>());
    if (!classes) return fail();
  }
  return Id(initWithKeyPathAscendingObjectClasses(
      Boxing<QString>::unbox(keyPath), ascending ? ascending.as<NSNumber>()->boolValue() : true, classes));
}

// MARK: XML form

Ref<NSXMLElement> HBSortDescriptor::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? u"sortDescriptor"_qs : name);
  element->addAttribute(
      NSXMLNode::attributeWithNameStringValue(u"ascending"_qs, ascending_ ? u"true"_qs : u"false"_qs));
  const QString path = keyPath();
  if (!path.isEmpty()) {
    for (const QString& segment : path.split(u'.')) {
      const Ref<NSXMLElement> key = NSXMLNode::elementWithName(u"key"_qs);
      key->addAttribute(NSXMLNode::attributeWithNameStringValue(u"value"_qs, segment));
      element->addChild(key);
    }
  }
  for (const Id& className : objectClassesNames()->enumerable()) {
    const Ref<NSXMLElement> classElement = NSXMLNode::elementWithName(u"class"_qs);
    classElement->addAttribute(
        NSXMLNode::attributeWithNameStringValue(u"name"_qs, Boxing<QString>::unbox(className)));
    element->addChild(classElement);
  }
  return element;
}

Ref<HBSortDescriptor> HBSortDescriptor::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                     const Ref<HBXMLCoder>&,
                                                                     Ref<NSError>* error) {
  QStringList segments;
  const Ref<NSXMLNode> ascending = element ? element->attributeForName(u"ascending"_qs) : nullptr;
  if (element) {
    for (const Id& child : NS::enumerable(element->elementsForName(u"key"_qs))) {
      const Ref<NSXMLNode> value = child.as<NSXMLElement>()->attributeForName(u"value"_qs);
      if (value) segments.append(value->stringValue());
    }
  }
  if (segments.isEmpty() || !ascending) {
    if (error) {
      *error = NSError::errorWithDomainCodeLocalizationContextFormat(
          HBErrorDomain, HBErrorCodeInvalidXMLElement, Id(), u"Invalid sortDescriptor XML element: %@"_qs,
          element);
    }
    return nullptr;
  }
  Ref<NSMutableSet> classes;
  for (const Id& child : NS::enumerable(element->elementsForName(u"class"_qs))) {
    const Ref<NSXMLNode> name = child.as<NSXMLElement>()->attributeForName(u"name"_qs);
    if (!name) continue;
    NSClass* cls = NSClassFromString(name->stringValue());
    if (!cls) {
      if (error) {
        *error = NSError::errorWithDomainCodeLocalizationContextFormat(
            HBErrorDomain, HBErrorCodeInvalidXMLElement, Id(),
            u"Invalid objectClass %@ in sortDescriptor XML element: %@"_qs, name->stringValue(), element);
      }
      return nullptr;
    }
    if (!classes) classes = NSMutableSet::set();
    classes->addObject(Id(cls));
  }
  return initWithKeyPathAscendingObjectClasses(segments.join(u'.'), ascending->stringValue() != u"false",
                                               classes);
}

// MARK: Keyed-archive form

void HBSortDescriptor::encodeWithCoder(const Ref<NSCoder>& coder) {
  coder->encodeObjectForKey(keyPath(), u"keyPath"_qs);
  coder->encodeBoolForKey(ascending_, u"ascending"_qs);
  coder->encodeObjectForKey(objectClassesNames(), u"objectClasses"_qs);
}

Ref<HBSortDescriptor> HBSortDescriptor::initWithCoder(const Ref<NSCoder>& coder) {
  const Id names = coder->decodeObjectOfClassesForKey(
      NSSet::of({Id(NSArray::classObject()), Id(NSString::classObject())}), u"objectClasses"_qs);
  const QString keyPath =
      Boxing<QString>::unbox(coder->decodeObjectOfClassForKey(NSString::classObject(), u"keyPath"_qs));
  const bool ascending = coder->decodeBoolForKey(u"ascending"_qs);
  if (coder->error()) return nullptr;
  Ref<NSSet> classes;
  if (NS::count(names.as<NSArray>()) > 0) {
    classes = objectClassesFromNames(names.as<NSArray>());
    if (!classes) return nullptr;  // an unknown class refuses the descriptor, as in XML
  }
  return initWithKeyPathAscendingObjectClasses(keyPath, ascending, classes);
}

// MARK: NSObject

HBSortDescriptor::HBSortDescriptor() = default;
HBSortDescriptor::~HBSortDescriptor() = default;

bool HBSortDescriptor::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* descriptor = dynamic_cast<const HBSortDescriptor*>(other);
  return descriptor && descriptor->keyPath() == keyPath() && descriptor->ascending_ == ascending_ &&
         NS::isEqual(descriptor->objectClasses_, objectClasses_);
}

uint64_t HBSortDescriptor::hash() const {
  const uint64_t classes = objectClasses_ ? objectClasses_->hash() : 0;
  return ((17 * 37 + qHash(keyPath(), 0)) * 37 + (ascending_ ? 1 : 0)) * 37 + classes;
}

QString HBSortDescriptor::description() const {
  return NS::stringWithFormat(u"%@ keyPath: %@ ascending: %d objectClasses:%@"_qs, super::description(),
                              keyPath(), int(ascending_), objectClasses_);
}
