// HBManagedObject(SavedDerivedValues): derived values kept in the saved-values attribute and
// answered from it while the object uses saved values; derived relationships saved as the
// unique IDs of their objects and looked up again in the object's store.
#include "HBFoundation/CoreData/Tests/DerivedPropertiesFixture.h"

#include "HBFoundation/CoreData/HBRelationshipValueType.h"
#include "HBFoundation/CoreData/HBUniquing.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace DerivedTesting {
namespace {

TEST_F(DerivedPropertiesTest, WithoutKeysNothingIsSaved) {
  const Ref<DerivedActivity> activity = insertActivity(2);
  EXPECT_FALSE(activity->derivedValuesForSaving());
}

TEST_F(DerivedPropertiesTest, SavedValuesAreTheCurrentValuesOfTheKeys) {
  const Ref<DerivedActivity> activity = insertActivity(2);
  activity->savedKeys = NSSet::of({Id(u"doubled"_qs), Id(u"pending"_qs)});
  const Ref<NSDictionary> saved = activity->derivedValuesForSaving();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->count(), 1u);  // pending has no value yet and is left out
  EXPECT_TRUE(NS::isEqual(saved->objectForKey(u"doubled"_qs), NSNumber::numberWithDouble(4)));
}

TEST_F(DerivedPropertiesTest, UsingSavedValuesAnswersThemAndTurningOffClearsAndRecalculates) {
  const Ref<DerivedActivity> activity = insertActivity(2);
  activity->savedKeys = NSSet::of({Id(u"doubled"_qs)});
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 4);
  activity->setSavedDerivedValues(NSDictionary::of({{Id(u"doubled"_qs), NSNumber::numberWithDouble(42)}}));

  activity->setIsUsingSavedDerivedValues(true);
  EXPECT_EQ(activity->flushNotifications, 1);
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 42);
  EXPECT_EQ(activity->calculations[u"doubled"_qs], 1);  // the saved value, not a calculation
  activity->setIsUsingSavedDerivedValues(true);  // no change: no flush
  EXPECT_EQ(activity->flushNotifications, 1);

  activity->setIsUsingSavedDerivedValues(false);
  EXPECT_FALSE(activity->savedDerivedValues());
  EXPECT_EQ(activity->flushNotifications, 2);
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 4);
}

TEST_F(DerivedPropertiesTest, RestoredValuesAreValidWithoutCalculation) {
  const Ref<DerivedActivity> activity = insertActivity(2);
  activity->savedKeys = NSSet::of({Id(u"doubled"_qs)});
  activity->setDerivedValuesForSaving(NSDictionary::of({{Id(u"doubled"_qs), NSNumber::numberWithDouble(9)}}));
  EXPECT_TRUE(activity->isDerivedValueForKeyCalculated(u"doubled"_qs));
  EXPECT_EQ(readNumber(activity, u"doubled"_qs), 9);
  EXPECT_EQ(activity->calculations[u"doubled"_qs], 0);
}

}  // namespace
}  // namespace DerivedTesting

// MARK: Derived relationships

namespace {

// A crew member with a unique ID; lead (to-one) and crew (to-many) are derived relationships
// whose calculations answer what the test put in leadValue and crewValue. Both are saved.
class SavedMember : public HBManagedObject, virtual public HBUniquing {
  HB_OBJECT(SavedMember, HBManagedObject)
public:
  struct ClassMethods : HBManagedObject::ClassMethods {
    Ref<HBValueType> leadValueType() { return relationshipType(false); }
    Ref<HBValueType> crewValueType() { return relationshipType(true); }
    Ref<HBValueType> relationshipType(bool toMany) {
      return HBRelationshipValueType::alloc()
          ->initWithDestinationEntityIsToManyFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
              HBEntityDescription::entityForClass(self()), toMany, QString(), 0, nullptr, nullptr);
    }
  };
  HB_UNIQUING_ACCESSORS()
  HB_DERIVED_PROPERTY(Id, "lead", lead)
  HB_DERIVED_PROPERTY(Id, "crew", crew)
  Id calculateDerivedLead() {
    ++calculations;
    return leadValue;
  }
  Id calculateDerivedCrew() {
    ++calculations;
    return crewValue;
  }
  Ref<NSSet> keysOfDerivedValuesForSaving() override { return NSSet::of({Id(u"lead"_qs), Id(u"crew"_qs)}); }

  Id leadValue;
  Id crewValue;
  int calculations = 0;

protected:
  SavedMember() = default;
};

// A managed object without a unique ID.
class SavedPlainItem : public HBManagedObject {
  HB_OBJECT(SavedPlainItem, HBManagedObject)
protected:
  SavedPlainItem() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(SavedMember, HBManagedObject) {
  b.adopts(HBUniquing::protocolObject());
  HB_CLASS_METHOD(b, "leadValueType", SavedMember, leadValueType);
  HB_CLASS_METHOD(b, "crewValueType", SavedMember, crewValueType);
  HB_METHOD(b, "calculateDerivedLead", SavedMember, calculateDerivedLead);
  HB_METHOD(b, "calculateDerivedCrew", SavedMember, calculateDerivedCrew);
  b.property("lead", &SavedMember::lead);
  b.property("crew", &SavedMember::crew);
}

HB_IMPLEMENT_CLASS(SavedPlainItem, HBManagedObject) {}

namespace {

objectgraph::ModelBuilder& describeCrewModel(objectgraph::ModelBuilder& b) {
  b.entity(u"SavedMember"_qs).className(u"SavedMember"_qs);
  b.attribute(u"uniqueID"_qs, NSStringAttributeType);
  b.attribute(u"savedDerivedValues"_qs, NSTransformableAttributeType);
  b.entity(u"SavedPlainItem"_qs).className(u"SavedPlainItem"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  return b;
}

class SavedRelationshipsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(shared.model);
    lead = shared.entity(u"SavedMember"_qs)->propertyForKey(u"lead"_qs).as<HBDerivedPropertyDefinition>();
    crew = shared.entity(u"SavedMember"_qs)->propertyForKey(u"crew"_qs).as<HBDerivedPropertyDefinition>();
    ASSERT_TRUE(lead && crew && lead->isRelationship() && crew->isRelationship());
  }
  void TearDown() override {
    for (const Ref<HBManagedObjectContext>& context : contexts) context->dispose();
  }

  Ref<HBManagedObjectContext> newContext() {
    contexts.push_back(shared.newContext());
    return contexts.back();
  }
  // A member with a unique ID made from the name and the test's number, so saved members of
  // earlier tests in the shared store never answer.
  Ref<SavedMember> insertMember(const Ref<HBManagedObjectContext>& context, const QString& name) {
    const Ref<SavedMember> member = shared.insert<SavedMember>(u"SavedMember"_qs, context);
    member->setUniqueID(uniqueIDFor(name));
    return member;
  }
  QString uniqueIDFor(const QString& name) const { return QStringLiteral("%1-%2").arg(name).arg(testNumber); }
  Ref<SavedMember> fetchMember(const Ref<HBManagedObjectContext>& context, const QString& name) {
    Ref<HBManagedObject> found;
    Ref<NSError> error;
    EXPECT_TRUE(context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(
        &found, uniqueIDFor(name), shared.store, nullptr, true, &error))
        << NS::description(error).toStdString();
    return found.as<SavedMember>();
  }
  static void save(const Ref<HBManagedObjectContext>& context) {
    Ref<NSError> error;
    ASSERT_TRUE(context->saveError(&error)) << NS::description(error).toStdString();
  }

  HBManagedObjectTesting::Stack& shared = HBManagedObjectTesting::sharedStack<describeCrewModel>();
  std::vector<Ref<HBManagedObjectContext>> contexts;
  Ref<HBDerivedPropertyDefinition> lead, crew;
  const int testNumber = nextTestNumber++;
  static inline int nextTestNumber = 0;
};

TEST_F(SavedRelationshipsTest, RelatedObjectsAreSavedAsTheirUniqueIDs) {
  const Ref<HBManagedObjectContext> context = newContext();
  const Ref<SavedMember> b = insertMember(context, u"b"_qs);
  const Ref<SavedMember> c = insertMember(context, u"c"_qs);
  const Ref<SavedPlainItem> plain = shared.insert<SavedPlainItem>(u"SavedPlainItem"_qs, context);
  const Id bID(uniqueIDFor(u"b"_qs)), cID(uniqueIDFor(u"c"_qs));
  struct Case {
    const char* name;
    Id lead, crew;
    Id savedLead, savedCrew;  // nil: left out
  };
  const Case cases[] = {
      {"one object and a set", Id(b), NSSet::of({Id(b), Id(c)}), bID, NSSet::of({bID, cID})},
      {"an array keeps its order", nullptr, NSArray::of({Id(c), Id(b)}), nullptr, NSArray::of({cID, bID})},
      {"nothing", nullptr, nullptr, nullptr, nullptr},
      {"objects without a unique ID are left out", Id(plain), NSSet::of({Id(b), Id(plain)}), nullptr, NSSet::of({bID})},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Ref<SavedMember> a = insertMember(context, u"a"_qs);
    a->leadValue = row.lead;
    a->crewValue = row.crew;
    const Ref<NSDictionary> saved = a->derivedValuesForSaving();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(NS::isEqual(saved->objectForKey(u"lead"_qs), row.savedLead)) << NS::description(saved).toStdString();
    EXPECT_TRUE(NS::isEqual(saved->objectForKey(u"crew"_qs), row.savedCrew)) << NS::description(saved).toStdString();
    context->deleteObject(a);
  }
}

TEST_F(SavedRelationshipsTest, SavedUniqueIDsAreLookedUpInTheObjectsStore) {
  const Ref<HBManagedObjectContext> context = newContext();
  const Ref<SavedMember> a = insertMember(context, u"a"_qs);
  const Ref<SavedMember> b = insertMember(context, u"b"_qs);
  const Ref<SavedMember> c = insertMember(context, u"c"_qs);
  const Ref<SavedMember> gone = insertMember(context, u"gone"_qs);
  save(context);
  context->deleteObject(gone);
  context->processPendingChanges();
  const Id bID(uniqueIDFor(u"b"_qs)), cID(uniqueIDFor(u"c"_qs)), goneID(uniqueIDFor(u"gone"_qs));
  const Id missing(u"no such member"_qs);
  struct Case {
    const char* name;
    Ref<HBDerivedPropertyDefinition> property;
    Id saved, restored;
  };
  const Case cases[] = {
      {"a unique ID", lead, bID, Id(b)},
      {"an unknown unique ID", lead, missing, nullptr},
      {"an object being deleted", lead, goneID, nullptr},
      {"a set without what is gone", crew, NSSet::of({bID, missing, goneID, cID}), NSSet::of({Id(b), Id(c)})},
      {"an array in order without what is gone", crew, NSArray::of({cID, missing, bID}), NSArray::of({Id(c), Id(b)})},
      {"not a unique ID", lead, NSNumber::numberWithInt(3), nullptr},
      {"nothing", crew, nullptr, nullptr},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Id restored = a->valueFromSavedValueForDerivedProperty(row.saved, row.property.get());
    EXPECT_TRUE(NS::isEqual(restored, row.restored)) << NS::description(restored).toStdString();
  }
}

// Saved with the object, the relationships come back in another context as that context's
// objects, without calculating; a member deleted from the store since is left out, and one
// deleted in the context drops out of the restored value.
TEST_F(SavedRelationshipsTest, RelationshipsRestoreFromTheStoreInAnotherContext) {
  const Ref<HBManagedObjectContext> writing = newContext();
  const Ref<SavedMember> a = insertMember(writing, u"a"_qs);
  const Ref<SavedMember> b = insertMember(writing, u"b"_qs);
  const Ref<SavedMember> c = insertMember(writing, u"c"_qs);
  a->leadValue = b;
  a->crewValue = NSSet::of({Id(b), Id(c)});
  save(writing);
  ASSERT_TRUE(a->savedDerivedValues());

  const Ref<HBManagedObjectContext> reading = newContext();
  const Ref<SavedMember> readA = fetchMember(reading, u"a"_qs);
  ASSERT_TRUE(readA);
  readA->setIsUsingSavedDerivedValues(true);
  const Ref<SavedMember> readB = fetchMember(reading, u"b"_qs), readC = fetchMember(reading, u"c"_qs);
  ASSERT_TRUE(readB && readC);
  EXPECT_NE(readB.get(), b.get());
  EXPECT_EQ(readA->lead().get(), readB.get());
  EXPECT_TRUE(NS::isEqual(readA->crew(), NSSet::of({Id(readB), Id(readC)})));
  EXPECT_EQ(readA->calculations, 0);

  reading->deleteObject(readB);
  reading->processPendingChanges();
  EXPECT_FALSE(readA->lead()) << "restored again without the member being deleted";
  EXPECT_TRUE(NS::isEqual(readA->crew(), NSSet::of({Id(readC)})));

  writing->deleteObject(c);
  save(writing);
  const Ref<HBManagedObjectContext> later = newContext();
  const Ref<SavedMember> laterA = fetchMember(later, u"a"_qs);
  ASSERT_TRUE(laterA);
  laterA->setIsUsingSavedDerivedValues(true);
  EXPECT_TRUE(NS::isEqual(laterA->crew(), NSSet::of({Id(fetchMember(later, u"b"_qs))})));
  EXPECT_EQ(laterA->calculations, 0);
}

}  // namespace
