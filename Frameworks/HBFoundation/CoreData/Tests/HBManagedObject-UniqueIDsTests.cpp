// HBManagedObject unique IDs: unique URIs made and parsed, the most permanent URI, setting a
// unique ID and validating it.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBManagedObjectProperties.h"
#include "HBFoundation/CoreData/HBUniquing.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

namespace {

class MOUniqueItem : public HBManagedObject, virtual public HBUniquing {
  HB_OBJECT(MOUniqueItem, HBManagedObject)
public:
  HB_UNIQUING_ACCESSORS()

protected:
  MOUniqueItem() = default;
};

// Has the attribute but does not adopt HBUniquing.
class MOPlainItem : public HBManagedObject {
  HB_OBJECT(MOPlainItem, HBManagedObject)
protected:
  MOPlainItem() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(MOUniqueItem, HBManagedObject) { b.adopts(HBUniquing::protocolObject()); }
HB_IMPLEMENT_CLASS(MOPlainItem, HBManagedObject) {}

namespace {

using HBManagedObjectTesting::Stack;
using HBManagedObjectTesting::StackView;

objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"UniqueItem"_qs).className(u"MOUniqueItem"_qs).attribute(u"uniqueID"_qs, NSStringAttributeType);
  b.entity(u"PlainItem"_qs).className(u"MOPlainItem"_qs).attribute(u"uniqueID"_qs, NSStringAttributeType);
  return b;
}

class HBManagedObjectUniqueIDsTest : public ::testing::Test {
protected:
  void SetUp() override {
    const Ref<NSMutableDictionary> metadata = stack.store->metadata()->mutableCopy().as<NSMutableDictionary>();
    metadata->setObjectForKey(Id(u"STORE-1"_qs), u"HBStoreCustomUUID"_qs);
    stack.store->setMetadata(metadata);
  }

  static bool parse(const QString& text, QString* storeID, QString* entityName, QString* uniqueID, Ref<NSError>* error) {
    return meta<HBManagedObject>().storeIDEntityNameUniqueIDFromUniqueURIError(storeID, entityName, uniqueID,
                                                                              NSURL::URLWithString(text), error);
  }

  Stack& shared = HBManagedObjectTesting::sharedStack<describeModel>();
  StackView stack{shared, shared.newContext()};
};

TEST_F(HBManagedObjectUniqueIDsTest, UniqueURIRoundTripsAUniqueIDWithASlash) {
  const Ref<MOUniqueItem> item = stack.insert<MOUniqueItem>(u"UniqueItem"_qs);
  ASSERT_TRUE(stack.context->obtainPermanentIDsForObjectsError(NSArray::of({Id(item)}), nullptr));
  item->setUniqueID(u"a/b c"_qs);
  EXPECT_EQ(item->uniqueID(), u"a/b c"_qs);
  const Ref<NSURL> uri = item->uniqueURI();
  ASSERT_TRUE(uri);
  EXPECT_EQ(uri->scheme(), u"x-coredata-u"_qs);
  QString storeID, entityName, uniqueID;
  EXPECT_TRUE(meta<HBManagedObject>().storeIDEntityNameUniqueIDFromUniqueURIError(&storeID, &entityName, &uniqueID,
                                                                                 uri, nullptr));
  EXPECT_EQ(storeID, u"STORE-1"_qs);
  EXPECT_EQ(entityName, u"UniqueItem"_qs);
  EXPECT_EQ(uniqueID, u"a/b c"_qs);
  EXPECT_TRUE(NS::isEqual(item->mostPermanentURI(), uri));
}

TEST_F(HBManagedObjectUniqueIDsTest, MalformedURIsFailWithCode8) {
  struct Row {
    const char* reason;
    QString text;
  };
  const std::vector<Row> rows = {
      {"another scheme", u"x-coredata://STORE/Item/1"_qs},
      {"no path", u"x-coredata-u://STORE"_qs},
      {"a path without a unique ID", u"x-coredata-u://STORE/Item"_qs},
      {"a relative path", u"x-coredata-u:Item/1"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    Ref<NSError> error;
    QString entityName = u"untouched"_qs;
    EXPECT_FALSE(parse(row.text, nullptr, &entityName, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), HBErrorDomain.string());
    EXPECT_EQ(error->code(), 8);
    EXPECT_TRUE(error->localizedDescription().startsWith(u"Unique URI has invalid format: "_qs));
    EXPECT_EQ(entityName, u"untouched"_qs);
  }
  EXPECT_FALSE(meta<HBManagedObject>().storeIDEntityNameUniqueIDFromUniqueURIError(nullptr, nullptr, nullptr, nullptr,
                                                                                  nullptr));
}

TEST_F(HBManagedObjectUniqueIDsTest, WithoutUniqueIDTheObjectIDsURIServes) {
  const Ref<MOUniqueItem> item = stack.insert<MOUniqueItem>(u"UniqueItem"_qs);
  EXPECT_FALSE(item->uniqueURI());
  const Ref<NSURL> uri = item->mostPermanentURI();
  ASSERT_TRUE(uri);
  EXPECT_FALSE(item->objectID()->isTemporaryID()) << "the ID was made permanent first";
  EXPECT_EQ(uri->absoluteString(), item->objectID()->URIRepresentation()->absoluteString());
  // An object that does not adopt HBUniquing has no unique URI even with an attribute.
  const Ref<HBManagedObject> plain = stack.insert(u"PlainItem"_qs);
  plain->setUniqueID(u"p1"_qs);
  EXPECT_FALSE(plain->uniqueURI());
}

TEST_F(HBManagedObjectUniqueIDsTest, SettingAUniqueIDKeepsTheTableCurrent) {
  stack.context->setIsMaintainingLookupTableByUniqueID(true);
  const Ref<MOUniqueItem> item = stack.insert<MOUniqueItem>(u"UniqueItem"_qs);
  item->setUniqueID(u"u1"_qs);
  EXPECT_EQ(stack.context->lookupObjectInTableByUniqueID(item.get(), u"u1"_qs), item.get());
  item->setUniqueID(u"u2"_qs);
  EXPECT_EQ(stack.context->lookupObjectInTableByUniqueID(item.get(), u"u1"_qs), nullptr) << "the old entry left";
  EXPECT_EQ(stack.context->lookupObjectInTableByUniqueID(item.get(), u"u2"_qs), item.get());
}

TEST_F(HBManagedObjectUniqueIDsTest, ObjectBeingDeletedLeavesTheTableForGood) {
  stack.context->setIsMaintainingLookupTableByUniqueID(true);
  const Ref<MOUniqueItem> item = stack.insert<MOUniqueItem>(u"UniqueItem"_qs);
  item->setUniqueID(u"gone"_qs);
  stack.context->deleteObject(item);
  stack.context->processPendingChanges();
  ASSERT_TRUE(item->isBeingDeleted());
  EXPECT_EQ(stack.context->lookupObjectInTableByUniqueID(item.get(), u"gone"_qs), nullptr);
  item->setUniqueID(u"again"_qs);
  EXPECT_EQ(stack.context->lookupObjectInTableByUniqueID(item.get(), u"again"_qs), nullptr);
}

TEST_F(HBManagedObjectUniqueIDsTest, ValidationRefusesAnotherObjectsUniqueID) {
  stack.context->setIsMaintainingLookupTableByUniqueID(true);
  const Ref<MOUniqueItem> first = stack.insert<MOUniqueItem>(u"UniqueItem"_qs);
  const Ref<MOUniqueItem> second = stack.insert<MOUniqueItem>(u"UniqueItem"_qs);
  first->setUniqueID(u"taken"_qs);
  second->setUniqueID(u"own"_qs);
  Id unchanged = Id(u"taken"_qs);
  EXPECT_TRUE(first->validateUniqueIDError(unchanged, nullptr)) << "finding the object itself is valid";
  Id duplicate = Id(u"taken"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(second->validateUniqueIDError(duplicate, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), HBErrorDomain.string());
  EXPECT_EQ(error->code(), 10);
  // The platform's validation of the attribute reaches the same check.
  error = nullptr;
  EXPECT_FALSE(second->validateValueForKeyError(duplicate, u"uniqueID"_qs, &error));
  EXPECT_TRUE(error);
}

TEST_F(HBManagedObjectUniqueIDsTest, UniqueIDValidation) {
  const Ref<MOUniqueItem> item = stack.insert<MOUniqueItem>(u"UniqueItem"_qs);
  Id none;
  EXPECT_TRUE(item->validateUniqueIDError(none, nullptr)) << "nil is valid";
  Id value = Id(u"u1"_qs);
  EXPECT_TRUE(item->validateUniqueIDError(value, nullptr)) << "no other object has it";
}

}  // namespace
