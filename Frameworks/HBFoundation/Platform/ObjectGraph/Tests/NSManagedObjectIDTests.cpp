// NSManagedObjectID: the three URI forms, which texts parse, and equality across kinds,
// stores and entities of one tree.
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using objectgraph::ObjectIDFactory;

const QString kStoreUUID = u"6A1B3C5D-0E2F-4A6B-8C9D-0E1F2A3B4C5D"_qs;

class NSManagedObjectIDTest : public testing::Test {
protected:
  void SetUp() override {
    objectgraph::ModelBuilder b;
    b.entity(u"Event"_qs).attribute(u"date"_qs, NSDateAttributeType);
    b.entity(u"Milestone"_qs).parent(u"Event"_qs);
    b.entity(u"Note"_qs).attribute(u"text"_qs, NSStringAttributeType);
    QString problem;
    model = b.build(&problem);
    ASSERT_TRUE(model) << problem.toStdString();
    event = model->entityNamed(u"Event"_qs);
    milestone = model->entityNamed(u"Milestone"_qs);
    note = model->entityNamed(u"Note"_qs);
  }
  Ref<NSManagedObjectModel> model;
  Ref<NSEntityDescription> event, milestone, note;
  Id store = NSString::stringWithString(u"store one"_qs);  // any object stands for a store
  Id otherStore = NSString::stringWithString(u"store two"_qs);
};

TEST_F(NSManagedObjectIDTest, EachKindWritesItsFormAndParsesBack) {
  const QUuid uuid = QUuid::fromString(u"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"_qs);
  struct Row {
    const char* name;
    Ref<NSManagedObjectID> id;
    const char* uri;
  };
  const Row rows[] = {
      {"Permanent", ObjectIDFactory::permanentID(event, store, kStoreUUID, 42),
       "x-coredata://6A1B3C5D-0E2F-4A6B-8C9D-0E1F2A3B4C5D/Event/p42"},
      {"PermanentOfSubEntity", ObjectIDFactory::permanentID(milestone, store, kStoreUUID, 9223372036854775807),
       "x-coredata://6A1B3C5D-0E2F-4A6B-8C9D-0E1F2A3B4C5D/Milestone/p9223372036854775807"},
      // A temporary ID has no store part, assigned or not.
      {"Temporary", ObjectIDFactory::temporaryIDWithUUID(note, nullptr, uuid),
       "x-coredata:///Note/t0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"},
      {"TemporaryAssigned", ObjectIDFactory::temporaryIDWithUUID(note, store, uuid),
       "x-coredata:///Note/t0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"},
      {"Reference", ObjectIDFactory::referenceID(note, store, u"remote"_qs, Id(u"abc-1"_qs)),
       "x-coredata://remote/Note/rabc-1"},
      // Slashes, spaces and non-ASCII text in a reference are escaped, so the path keeps
      // its three parts.
      {"ReferenceEscaped", ObjectIDFactory::referenceID(note, store, u"remote"_qs, Id(u"a/b c\u00e9"_qs)),
       "x-coredata://remote/Note/ra%2Fb%20c%C3%A9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.id->URIString().toStdString(), row.uri);
    const Ref<NSURL> url = row.id->URIRepresentation();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString().toStdString(), row.uri);
    const std::optional<objectgraph::ObjectURI> parsed = objectgraph::parseObjectURI(row.id->URIString());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, row.id->kind());
    EXPECT_EQ(parsed->entityName, row.id->entity()->name());
    EXPECT_EQ(parsed->storeIdentifier, row.id->storeIdentifier());
    EXPECT_EQ(parsed->key, row.id->key());
    EXPECT_EQ(parsed->temporaryUUID, row.id->temporaryUUID());
    if (row.id->kind() == NSManagedObjectID::KindReference) {
      EXPECT_EQ(parsed->reference, NS::description(row.id->referenceObject()));
    }
    EXPECT_EQ(objectgraph::objectURIString(*parsed).toStdString(), row.uri);
  }
}

struct ParseRow {
  const char* name;
  const char* text;
  bool parses;
};

class ObjectURIParse : public testing::TestWithParam<ParseRow> {};

TEST_P(ObjectURIParse, AcceptsTheThreeFormsOnly) {
  const ParseRow& row = GetParam();
  EXPECT_EQ(objectgraph::parseObjectURI(QString::fromUtf8(row.text)).has_value(), row.parses);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ObjectURIParse,
    testing::Values(
        ParseRow{"Permanent", "x-coredata://S/Event/p1", true},
        ParseRow{"Temporary", "x-coredata:///Event/t0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9", true},
        ParseRow{"TemporaryLowerCase", "x-coredata:///Event/t0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9", true},
        ParseRow{"Reference", "x-coredata://S/Event/rkey%2F1", true},
        ParseRow{"OtherScheme", "x-coredata-u://S/Event/p1", false},  // the HB layer's unique-object URIs
        ParseRow{"HTTP", "http://S/Event/p1", false},
        ParseRow{"KeyZero", "x-coredata://S/Event/p0", false},
        ParseRow{"KeyLeadingZero", "x-coredata://S/Event/p01", false},
        ParseRow{"KeyNegative", "x-coredata://S/Event/p-1", false},
        ParseRow{"KeyPlus", "x-coredata://S/Event/p+1", false},
        ParseRow{"KeyOverflow", "x-coredata://S/Event/p9223372036854775808", false},
        ParseRow{"KeyNotDigits", "x-coredata://S/Event/p1a", false},
        ParseRow{"KeyMissing", "x-coredata://S/Event/p", false},
        ParseRow{"PermanentWithoutStore", "x-coredata:///Event/p1", false},
        ParseRow{"TemporaryWithStore", "x-coredata://S/Event/t0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9", false},
        ParseRow{"TemporaryBadUUID", "x-coredata:///Event/t0F1E2D3C4B5A49788695A4B3C2D1E0F9", false},
        ParseRow{"UnknownKind", "x-coredata://S/Event/q1", false},
        ParseRow{"ExtraSegment", "x-coredata://S/Event/p1/more", false},
        ParseRow{"Query", "x-coredata://S/Event/p1?x=1", false},
        ParseRow{"EntityNotIdentifier", "x-coredata://S/Ev-ent/p1", false},
        ParseRow{"EntityEmpty", "x-coredata://S//p1", false},
        ParseRow{"ReferenceEmpty", "x-coredata://S/Event/r", false},
        ParseRow{"ReferenceBadEscape", "x-coredata://S/Event/r%2", false},
        ParseRow{"ReferenceRawSpace", "x-coredata://S/Event/ra b", false},
        ParseRow{"ReferenceNotUTF8", "x-coredata://S/Event/r%FF", false},
        ParseRow{"Empty", "", false}),
    [](const testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

TEST_F(NSManagedObjectIDTest, PermanentIDsAreEqualByStoreRootEntityAndKey) {
  const Ref<NSManagedObjectID> a = ObjectIDFactory::permanentID(event, store, kStoreUUID, 7);
  struct Row {
    const char* name;
    Ref<NSManagedObjectID> other;
    bool equal;
  };
  const Row rows[] = {
      {"SameKey", ObjectIDFactory::permanentID(event, store, kStoreUUID, 7), true},
      // Keys are unique per root table: a fault made with the root entity is the same object.
      {"SubEntityOfSameTree", ObjectIDFactory::permanentID(milestone, store, kStoreUUID, 7), true},
      {"OtherKey", ObjectIDFactory::permanentID(event, store, kStoreUUID, 8), false},
      {"OtherTree", ObjectIDFactory::permanentID(note, store, kStoreUUID, 7), false},
      // Stores are compared as objects: the same UUID added twice is refused elsewhere.
      {"OtherStoreSameUUID", ObjectIDFactory::permanentID(event, otherStore, kStoreUUID, 7), false},
      {"Reference", ObjectIDFactory::referenceID(event, store, kStoreUUID, NSNumber::numberWithInt(7)), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(a->isEqual(row.other.get()), row.equal);
    EXPECT_EQ(row.other->isEqual(a.get()), row.equal);
    if (row.equal) {
      EXPECT_EQ(a->hash(), row.other->hash());
    }
  }
}

TEST_F(NSManagedObjectIDTest, TemporaryIDsAreEqualByUUIDAndRememberTheirStore) {
  const Ref<NSManagedObjectID> unassigned = ObjectIDFactory::temporaryID(note, nullptr);
  EXPECT_TRUE(unassigned->isTemporaryID());
  EXPECT_FALSE(unassigned->persistentStoreObject());
  const Ref<NSManagedObjectID> assigned = ObjectIDFactory::temporaryIDAssignedToStore(unassigned, store);
  EXPECT_EQ(assigned->persistentStoreObject(), store);
  EXPECT_TRUE(assigned->isEqual(unassigned.get()));
  EXPECT_EQ(assigned->hash(), unassigned->hash());
  EXPECT_EQ(assigned->URIString(), unassigned->URIString());
  EXPECT_FALSE(ObjectIDFactory::temporaryID(note, nullptr)->isEqual(unassigned.get()));
}

TEST_F(NSManagedObjectIDTest, ReferenceIDsCompareTheirReferences) {
  const Ref<NSManagedObjectID> a = ObjectIDFactory::referenceID(note, store, u"remote"_qs, Id(u"r1"_qs));
  EXPECT_TRUE(a->isEqual(ObjectIDFactory::referenceID(note, store, u"remote"_qs, Id(u"r1"_qs)).get()));
  EXPECT_EQ(a->hash(), ObjectIDFactory::referenceID(note, store, u"remote"_qs, Id(u"r1"_qs))->hash());
  EXPECT_FALSE(a->isEqual(ObjectIDFactory::referenceID(note, store, u"remote"_qs, Id(u"r2"_qs)).get()));
}

}  // namespace
