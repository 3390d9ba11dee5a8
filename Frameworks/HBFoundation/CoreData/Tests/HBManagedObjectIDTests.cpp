// HBManagedObjectID: equality by unique ID alone, the ID of a uniquing object, and the XML
// form with its decoding through the shared class map.
#include "HBFoundation/CoreData/HBManagedObjectID.h"

#include "HBFoundation/CoreData/HBManagedObjectProperties.h"
#include "HBFoundation/CoreData/HBUniquing.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLClassMap.h"
#include "HBFoundation/XML/HBXMLCoder.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

class MOIDItem : public HBManagedObject, virtual public HBUniquing {
  HB_OBJECT(MOIDItem, HBManagedObject)
  HB_UNIQUING_ACCESSORS()
protected:
  MOIDItem() = default;
};

class MOIDPlain : public HBManagedObject {
  HB_OBJECT(MOIDPlain, HBManagedObject)
protected:
  MOIDPlain() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(MOIDItem, HBManagedObject) { b.adopts(HBUniquing::protocolObject()); }
HB_IMPLEMENT_CLASS(MOIDPlain, HBManagedObject) {}

namespace {

Ref<HBManagedObjectID> makeID(const QString& entityName, const QString& uniqueID) {
  return HBManagedObjectID::alloc()->initWithEntityNameUniqueID(entityName, uniqueID);
}

objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"IDItem"_qs).className(u"MOIDItem"_qs).attribute(u"uniqueID"_qs, NSStringAttributeType);
  b.entity(u"IDPlain"_qs).className(u"MOIDPlain"_qs);
  return b;
}

TEST(HBManagedObjectID, EqualityAndHashGoByTheUniqueIDAlone) {
  const Ref<HBManagedObjectID> task = makeID(u"Task"_qs, u"u1"_qs);
  const Ref<HBManagedObjectID> group = makeID(u"TaskGroup"_qs, u"u1"_qs);
  EXPECT_TRUE(NS::isEqual(task, group));
  EXPECT_EQ(task->hash(), group->hash());
  EXPECT_EQ(task->hash(), NSString::stringWithString(u"u1"_qs)->hash());
  EXPECT_FALSE(NS::isEqual(task, makeID(u"Task"_qs, u"u2"_qs)));
  EXPECT_FALSE(NS::isEqual(task, Id(u"u1"_qs))) << "a string with the same text is no ID";
  EXPECT_EQ(task->copy(), Id(task));
}

TEST(HBManagedObjectID, WritesTheDefaultElementAndReadsItBackThroughTheClassMap) {
  const Ref<HBManagedObjectID> original = makeID(u"Task"_qs, u"a b&<c>"_qs);
  const Ref<NSXMLElement> element = original->XMLElementWithNameCoder(QString(), nullptr);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->name(), u"managedObject"_qs);
  EXPECT_EQ(element->attributeForName(u"entity"_qs)->stringValue(), u"Task"_qs);
  EXPECT_EQ(element->attributeForName(u"uniqueID"_qs)->stringValue(), u"a b&<c>"_qs);

  EXPECT_EQ(HBXMLClassMap::sharedMap()->objectClassForElementName(u"managedObject"_qs),
            HBManagedObjectID::classObject());
  Ref<NSError> error;
  const Ref<HBManagedObjectID> decoded =
      HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(element, &error).as<HBManagedObjectID>();
  ASSERT_TRUE(decoded) << NS::description(error).toStdString();
  EXPECT_EQ(decoded->entityName(), u"Task"_qs);
  EXPECT_EQ(decoded->uniqueID(), u"a b&<c>"_qs);

  const Ref<NSXMLElement> named = original->XMLElementWithNameCoder(u"owner"_qs, nullptr);
  EXPECT_EQ(named->name(), u"owner"_qs);
  const Ref<HBManagedObjectID> fromNamed =
      HB::objectOfClassWithXMLElement(HBManagedObjectID::classObject(), named, nullptr, &error).as<HBManagedObjectID>();
  ASSERT_TRUE(fromNamed);
  EXPECT_EQ(fromNamed->entityName(), u"Task"_qs);
}

TEST(HBManagedObjectID, AnElementWithoutEntityOrUniqueIDGivesError32) {
  struct Row {
    const char* why;
    bool entity;
    bool uniqueID;
  };
  const Row rows[] = {{"no entity", false, true}, {"no uniqueID", true, false}, {"neither", false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Ref<NSXMLElement> element = NSXMLNode::elementWithName(u"managedObject"_qs);
    if (row.entity) element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"entity"_qs, u"Task"_qs));
    if (row.uniqueID) element->addAttribute(NSXMLNode::attributeWithNameStringValue(u"uniqueID"_qs, u"u1"_qs));
    Ref<NSError> error;
    EXPECT_FALSE(HBManagedObjectID::alloc()->initWithXMLElementCoderError(element, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), HBErrorDomain);
    EXPECT_EQ(error->code(), HBErrorCodeInvalidXMLElement);
    EXPECT_TRUE(error->localizedDescription().startsWith(u"Entity and uniqueID are required in element"_qs))
        << error->localizedDescription().toStdString();
    EXPECT_FALSE(HBManagedObjectID::alloc()->initWithXMLElementCoderError(element, nullptr, nullptr))
        << "no error asked for";
  }
}

TEST(HBManagedObjectID, EmptyAttributesArePresentAndAccepted) {
  const Ref<HBManagedObjectID> empty = makeID(u""_qs, u""_qs);
  const Ref<HBManagedObjectID> back = HBManagedObjectID::alloc()->initWithXMLElementCoderError(
      empty->XMLElementWithNameCoder(QString(), nullptr), nullptr, nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->uniqueID(), u""_qs);
}

TEST(HBManagedObjectID, TheIDOfAUniquingObjectNamesItsEntityAndUniqueID) {
  HBManagedObjectTesting::Stack& stack = HBManagedObjectTesting::sharedStack<describeModel>();
  const Ref<MOIDItem> item = stack.insert<MOIDItem>(u"IDItem"_qs);
  ASSERT_TRUE(item);
  item->setUniqueID(u"item-1"_qs);
  const Ref<HBManagedObjectID> id = HBManagedObjectID::managedObjectIDWithObject(item);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->entityName(), u"IDItem"_qs);
  EXPECT_EQ(id->uniqueID(), u"item-1"_qs);
  EXPECT_FALSE(HBManagedObjectID::managedObjectIDWithObject(stack.insert(u"IDPlain"_qs)));
  EXPECT_FALSE(HBManagedObjectID::managedObjectIDWithObject(nullptr));
}

}  // namespace
