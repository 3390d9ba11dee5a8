// HBManagedObjectID: making, comparing and XML coding of IDs.
#include "HBFoundation/CoreData/HBManagedObjectID.h"

#include "HBFoundation/CoreData/HBUniquing.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBManagedObjectID, NSObject) { b.adopts(HBXMLCoding::protocolObject()); }

namespace {
HB_STRING_CONSTANT(kDefaultElementName, "managedObject");
HB_STRING_CONSTANT(kEntityAttribute, "entity");
HB_STRING_CONSTANT(kUniqueIDAttribute, "uniqueID");
}  // namespace

HB_ON_LOAD {
  HB::registerXMLCoding<HBManagedObjectID>();
  HBXMLClassMap::sharedMap()->setObjectClassForElementName(HBManagedObjectID::classObject(), kDefaultElementName);
}

Ref<HBManagedObjectID> HBManagedObjectID::managedObjectIDWithObject(const Ref<NSManagedObject>& object) {
  auto* uniquing = dynamic_cast<HBUniquing*>(object.get());
  if (!uniquing) return nullptr;
  return alloc()->initWithEntityNameUniqueID(object->entityName(), uniquing->uniqueID());
}

Ref<HBManagedObjectID> HBManagedObjectID::initWithEntityNameUniqueID(const QString& entityName,
                                                                     const QString& uniqueID) {
  if (!super::init()) return nullptr;
  entityName_ = entityName;
  uniqueID_ = uniqueID;
  return this;
}

Ref<HBManagedObjectID> HBManagedObjectID::initWithXMLElementCoderError(const Ref<NSXMLElement>& element,
                                                                       const Ref<HBXMLCoder>&, Ref<NSError>* error) {
  const Ref<NSXMLNode> uniqueID = element ? element->attributeForName(kUniqueIDAttribute) : nullptr;
  const Ref<NSXMLNode> entity = element ? element->attributeForName(kEntityAttribute) : nullptr;
  if (uniqueID && entity) return initWithEntityNameUniqueID(entity->stringValue(), uniqueID->stringValue());
  if (error) {
    *error = NSError::errorWithDomainCodeLocalizationContextFormat(
        HBErrorDomain, HBErrorCodeInvalidXMLElement, nullptr, u"Entity and uniqueID are required in element %@"_qs,
        element);
  }
  return nullptr;
}

Ref<NSXMLElement> HBManagedObjectID::XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>&) {
  const Ref<NSXMLElement> element = NSXMLNode::elementWithName(name.isNull() ? QString(kDefaultElementName) : name);
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(kEntityAttribute, entityName_));
  element->addAttribute(NSXMLNode::attributeWithNameStringValue(kUniqueIDAttribute, uniqueID_));
  return element;
}

bool HBManagedObjectID::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* id = dynamic_cast<const HBManagedObjectID*>(other);
  return id && id->uniqueID_ == uniqueID_;
}

uint64_t HBManagedObjectID::hash() const {
  // The hash the unique ID has as a string value, so IDs and their unique IDs hash alike.
  const Ref<NSString> uniqueID = NSString::stringWithString(uniqueID_);
  return uniqueID ? uniqueID->hash() : 0;
}

QString HBManagedObjectID::description() const {
  return QStringLiteral("<%1: %2 %3>").arg(class_()->name(), entityName_, uniqueID_);
}
