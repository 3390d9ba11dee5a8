// SQLiteStore: creation and opening, saving and reading back through faults in other
// coordinators, keys, and the refusals of files that are no store of this model.
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteStoreFixture.h"

#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

using namespace ObjectGraphTesting;

namespace {

struct AttributeCase {
  const char* name;  // the attribute's name
  NSAttributeType type;
  std::function<Id()> value;
};

const std::vector<AttributeCase>& attributeCases() {
  static const std::vector<AttributeCase> cases = {
      {"int16", NSInteger16AttributeType, [] { return NS::box(int64_t(-12345)); }},
      {"int32", NSInteger32AttributeType, [] { return NS::box(int64_t(2000000000)); }},
      {"int64", NSInteger64AttributeType, [] { return NS::box(int64_t(1) << 53 | 7); }},
      {"decimal", NSDecimalAttributeType, [] { return Id(NSDecimalNumber::decimalNumberWithString(u"12345.678901234"_qs)); }},
      {"double", NSDoubleAttributeType, [] { return NS::box(-0.1); }},
      {"float", NSFloatAttributeType, [] { return NS::box(1.5); }},
      {"string", NSStringAttributeType, [] { return Id(u"Cafe\u0301 ✓ \"quoted\"; DROP TABLE"_qs); }},
      {"emptyString", NSStringAttributeType, [] { return Id(u""_qs); }},
      {"boolean", NSBooleanAttributeType, [] { return NS::box(true); }},
      {"date", NSDateAttributeType, [] { return Id(NSDate::dateWithTimeIntervalSinceReferenceDate(123456789.25)); }},
      {"binary", NSBinaryDataAttributeType, [] { return Id(NSData::dataWithData(QByteArray("\0\x01\xff tail", 8))); }},
      {"uuid", NSUUIDAttributeType, [] { return Id(NSUUID::UUID()); }},
      {"uri", NSURIAttributeType, [] { return Id(NSURL::URLWithString(u"https://example.org/a%20b?q=1#f"_qs)); }},
      {"nothing", NSStringAttributeType, [] { return Id(); }},
  };
  return cases;
}

Ref<NSManagedObjectModel> makeAttributeModel() {
  objectgraph::ModelBuilder b;
  b.versionIdentifiers({u"V1"_qs});
  b.entity(u"Sample"_qs);
  for (const AttributeCase& c : attributeCases()) b.attribute(QString::fromUtf8(c.name), c.type);
  b.attribute(u"reference"_qs, NSObjectIDAttributeType);
  QString problem;
  Ref<NSManagedObjectModel> model = b.build(&problem);
  EXPECT_TRUE(model) << problem.toStdString();
  return model;
}

// MARK: Round trips

TEST_F(SQLiteStoreTest, EveryAttributeTypeReadsBackAfterReopening) {
  std::vector<Id> values;
  {
    Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeAttributeModel());
    ASSERT_TRUE(addStore(coordinator, storeURL()));
    Ref<NSManagedObjectContext> context = contextOver(coordinator);
    Ref<NSManagedObject> target = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Sample"_qs, context);
    ASSERT_TRUE(saveContext(context));
    Ref<NSManagedObject> sample = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Sample"_qs, context);
    for (const AttributeCase& c : attributeCases()) {
      values.push_back(c.value());
      sample->setValueForKey(values.back(), QString::fromUtf8(c.name));
    }
    sample->setValueForKey(Id(target->objectID()), u"reference"_qs);
    ASSERT_TRUE(saveContext(context));
  }
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeAttributeModel());
  ASSERT_TRUE(addStore(coordinator, storeURL()));
  Ref<NSManagedObjectContext> context = contextOver(coordinator);
  Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(u"Sample"_qs);
  Ref<NSArray> found = context->executeFetchRequestError(request, nullptr);
  ASSERT_EQ(NS::count(found), 2u);
  Ref<NSManagedObject> target = found->objectAtIndex(0).as<NSManagedObject>();
  Ref<NSManagedObject> sample = found->objectAtIndex(1).as<NSManagedObject>();
  for (size_t i = 0; i < attributeCases().size(); ++i) {
    const AttributeCase& c = attributeCases()[i];
    SCOPED_TRACE(c.name);
    const Id read = sample->valueForKey(QString::fromUtf8(c.name));
    EXPECT_TRUE(NS::isEqual(read, values[i])) << NS::description(read).toStdString() << " vs "
                                              << NS::description(values[i]).toStdString();
    if (values[i]) EXPECT_EQ(read->class_(), values[i]->class_());
  }
  EXPECT_TRUE(NS::isEqual(sample->valueForKey(u"reference"_qs), Id(target->objectID())));
}

// MARK: Relationships

QStringList namesOf(const Id& objects, const QString& key = u"name"_qs) {
  QStringList names;
  for (const Id& x : NS::enumerable(objects)) names.append(Boxing<QString>::unbox(x.as<NSManagedObject>()->valueForKey(key)));
  names.sort();
  return names;
}

class SQLiteStoreRelationshipsTest : public SQLiteStoreTest {
protected:
  // The object of another coordinator's ID in a context over a fresh coordinator of the file.
  Ref<NSManagedObject> reopened(const Ref<NSManagedObjectContext>& context, const Ref<NSManagedObject>& object) {
    const Ref<NSManagedObjectID> id = context->persistentStoreCoordinator()->managedObjectIDForURIRepresentation(
        object->objectID()->URIRepresentation());
    EXPECT_TRUE(id) << object->objectID()->URIString().toStdString();
    return context->objectWithID(id);
  }

  Ref<NSManagedObjectContext> freshContext() {
    Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
    EXPECT_TRUE(addStore(coordinator, storeURL()));
    return contextOver(coordinator);
  }
};

// One-to-one, one-to-many with its to-one inverse, many-to-many, a sub-entity as destination,
// a tree of one entity: read back as faults in a context over another coordinator, then
// changed there (a member leaves a project, an employee is deleted) and read back again.
TEST_F(SQLiteStoreRelationshipsTest, EveryKindReadsBackThroughFaults) {
  Ref<NSPersistentStoreCoordinator> first = coordinatorWith(makeModel());
  ASSERT_TRUE(addStore(first, storeURL()));
  Ref<NSManagedObjectContext> context = contextOver(first);
  const auto make = [&](const QString& entity, const QString& key, const QString& name) {
    Ref<NSManagedObject> o = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, context);
    o->setValueForKey(Id(name), key);
    return o;
  };
  Ref<NSManagedObject> acme = make(u"Company"_qs, u"name"_qs, u"Acme"_qs);
  Ref<NSManagedObject> ann = make(u"Person"_qs, u"name"_qs, u"Ann"_qs);
  Ref<NSManagedObject> bob = make(u"Employee"_qs, u"name"_qs, u"Bob"_qs);
  bob->setValueForKey(NS::box(int64_t(7)), u"badge"_qs);
  Ref<NSManagedObject> x = make(u"Project"_qs, u"title"_qs, u"X"_qs);
  Ref<NSManagedObject> y = make(u"Project"_qs, u"title"_qs, u"Y"_qs);
  Ref<NSManagedObject> root = make(u"Folder"_qs, u"name"_qs, u"root"_qs);
  Ref<NSManagedObject> child = make(u"Folder"_qs, u"name"_qs, u"child"_qs);
  ann->setValueForKey(Id(bob), u"partner"_qs);
  ann->setValueForKey(Id(acme), u"employer"_qs);
  bob->setValueForKey(Id(acme), u"employer"_qs);
  ann->setValueForKey(Id(NSSet::of({Id(x), Id(y)})), u"projects"_qs);
  bob->setValueForKey(Id(NSSet::of({Id(y)})), u"projects"_qs);
  child->setValueForKey(Id(root), u"parent"_qs);
  ASSERT_TRUE(saveContext(context));

  {
    Ref<NSManagedObjectContext> other = freshContext();
    Ref<NSManagedObject> ann2 = reopened(other, ann);
    ASSERT_TRUE(ann2->isFault());
    EXPECT_EQ(Boxing<QString>::unbox(ann2->valueForKey(u"name"_qs)), u"Ann"_qs);
    Ref<NSManagedObject> bob2 = ann2->valueForKey(u"partner"_qs).as<NSManagedObject>();
    ASSERT_TRUE(bob2);
    EXPECT_EQ(bob2->entity()->name(), u"Employee"_qs);  // the concrete entity, not the declared one
    EXPECT_EQ(bob2.get(), reopened(other, bob).get());
    EXPECT_EQ(Boxing<int64_t>::unbox(bob2->valueForKey(u"badge"_qs)), 7);
    EXPECT_EQ(bob2->valueForKey(u"partner"_qs).get(), ann2.get());
    Ref<NSManagedObject> acme2 = ann2->valueForKey(u"employer"_qs).as<NSManagedObject>();
    ASSERT_TRUE(acme2);
    EXPECT_EQ(namesOf(acme2->valueForKey(u"employees"_qs)), QStringList({u"Ann"_qs, u"Bob"_qs}));
    EXPECT_EQ(namesOf(ann2->valueForKey(u"projects"_qs), u"title"_qs), QStringList({u"X"_qs, u"Y"_qs}));
    EXPECT_EQ(namesOf(reopened(other, y)->valueForKey(u"members"_qs)), QStringList({u"Ann"_qs, u"Bob"_qs}));
    EXPECT_EQ(namesOf(reopened(other, root)->valueForKey(u"children"_qs)), QStringList({u"child"_qs}));
    EXPECT_EQ(reopened(other, child)->valueForKey(u"parent"_qs).get(), reopened(other, root).get());

    // Changed there: Ann leaves X, Bob is deleted (nullify: partner, employees, members).
    ann2->mutableSetValueForKey(u"projects"_qs)->removeObject(Id(reopened(other, x)));
    other->deleteObject(bob2);
    ASSERT_TRUE(saveContext(other));
  }

  Ref<NSManagedObjectContext> third = freshContext();
  Ref<NSManagedObject> ann3 = reopened(third, ann);
  EXPECT_FALSE(ann3->valueForKey(u"partner"_qs));
  EXPECT_EQ(namesOf(ann3->valueForKey(u"projects"_qs), u"title"_qs), QStringList({u"Y"_qs}));
  EXPECT_EQ(namesOf(reopened(third, x)->valueForKey(u"members"_qs)), QStringList());
  EXPECT_EQ(namesOf(reopened(third, y)->valueForKey(u"members"_qs)), QStringList({u"Ann"_qs}));
  EXPECT_EQ(namesOf(reopened(third, acme)->valueForKey(u"employees"_qs)), QStringList({u"Ann"_qs}));
  Ref<NSError> error;
  EXPECT_FALSE(third->existingObjectWithIDError(reopened(third, bob)->objectID(), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSManagedObjectReferentialIntegrityError);
  // The join table holds only Ann–Y.
  EXPECT_EQ(query(u"SELECT count(*) FROM Z_5PROJECTS"_qs), (std::vector<QStringList>{{u"1"_qs}}));
}

}  // namespace
