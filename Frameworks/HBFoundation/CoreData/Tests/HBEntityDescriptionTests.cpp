// HBEntityDescription: preparing entity trees: definitions by name and index, shared
// definitions in subentities, property indexes, the class registry and the lookups.
#include "HBFoundation/CoreData/HBEntityDescription.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/CoreData/HBPersistentAttributeDefinition.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/CoreData/HBStandardPropertyDefinition.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

// The root class of the test tree: persistent b, a, c; derived total (with a setter); a
// standard property marked for derived properties.
int gAffectingMoodCalls = 0;

class DefsTestItem : public HBManagedObject {
  HB_OBJECT(DefsTestItem, HBManagedObject)
public:
  struct ClassMethods : HBManagedObject::ClassMethods {
    Ref<NSSet> keyPathsForValuesAffectingMood() {
      ++gAffectingMoodCalls;
      return NSSet::of({u"total.amount"_qs, u"a"_qs});
    }
    Ref<NSSet> keyPathsForValuesAffectingWeather() { return NSSet::set(); }
  };
  Id calculateDerivedTotal() { return Id(); }
  void setTotal(const Id&) {}
  Id note() const { return Id(); }

protected:
  DefsTestItem() = default;
};

// Adds aa in the model; flushes total with delay, so it gets its own derived definition.
class DefsTestSubItem : public DefsTestItem {
  HB_OBJECT(DefsTestSubItem, DefsTestItem)
protected:
  DefsTestSubItem() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(DefsTestItem, HBManagedObject) {
  HB_CLASS_METHOD(b, "keyPathsForValuesAffectingMood", DefsTestItem, keyPathsForValuesAffectingMood);
  HB_CLASS_METHOD(b, "keyPathsForValuesAffectingWeather", DefsTestItem, keyPathsForValuesAffectingWeather);
  HB_METHOD(b, "calculateDerivedTotal", DefsTestItem, calculateDerivedTotal);
  HB_METHOD(b, "setTotal:", DefsTestItem, setTotal);
  HB_MARKER(b, "noteSupportsDerivedProperties");
  b.property("total", &DefsTestItem::note);
  b.property("note", &DefsTestItem::note);
}

HB_IMPLEMENT_CLASS(DefsTestSubItem, DefsTestItem) {
  HB_MARKER(b, "totalUsesDelayedFlushing");
}

namespace {

Ref<HBManagedObjectModel> makeModel() {
  objectgraph::ModelBuilder b;
  b.entity(u"Item"_qs).className(u"DefsTestItem"_qs);
  b.attribute(u"b"_qs, NSStringAttributeType);
  b.attribute(u"a"_qs, NSInteger64AttributeType);
  b.toMany(u"c"_qs, u"Part"_qs).inverse(u"item"_qs);
  b.entity(u"SubItem"_qs).className(u"DefsTestSubItem"_qs).parent(u"Item"_qs);
  b.attribute(u"aa"_qs, NSDoubleAttributeType);
  b.entity(u"OtherSub"_qs).className(u"DefsTestItem"_qs).parent(u"Item"_qs);
  b.entity(u"Part"_qs);
  b.toOne(u"item"_qs, u"Item"_qs).inverse(u"c"_qs);
  // Cross-store links: fooCSR records the transient foo; barCSR does not, bar is stored;
  // quxCSR is a relationship itself. The class name names no class.
  b.entity(u"Linked"_qs).className(u"DefsTestNoSuchClass"_qs);
  b.toOne(u"foo"_qs, u"Part"_qs).transient();
  b.attribute(u"fooCSR"_qs, NSStringAttributeType);
  b.toOne(u"bar"_qs, u"Part"_qs);
  b.attribute(u"barCSR"_qs, NSStringAttributeType);
  b.toOne(u"qux"_qs, u"Part"_qs).transient();
  b.toOne(u"quxCSR"_qs, u"Part"_qs);
  return HBManagedObjectTesting::preparedModel(b);
}

Ref<HBEntityDescription> entity(const Ref<HBManagedObjectModel>& model, const QString& name) {
  return model->entityNamed(name).as<HBEntityDescription>();
}

TEST(HBEntityDescription, NumbersPropertiesByNameAndKeepsThemInSubentities) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<HBEntityDescription> item = entity(model, u"Item"_qs);
  const Ref<HBEntityDescription> sub = entity(model, u"SubItem"_qs);
  ASSERT_TRUE(item && sub);
  struct Row {
    const char* name;
    int itemIndex;  // -1: not in Item
    int subIndex;
  };
  // Item: a, b, c, canBeInDerivedRelationship, note, total in name order; SubItem adds aa next.
  const Row rows[] = {{"a", 0, 0},    {"b", 1, 1},    {"c", 2, 2}, {"canBeInDerivedRelationship", 3, 3},
                      {"note", 4, 4}, {"total", 5, 5}, {"aa", -1, 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString name = QString::fromUtf8(row.name);
    if (row.itemIndex >= 0) {
      ASSERT_TRUE(item->propertyForKey(name));
      EXPECT_EQ(item->propertyForKey(name)->propertyIndex(), row.itemIndex);
    } else {
      EXPECT_FALSE(item->propertyForKey(name));
    }
    ASSERT_TRUE(sub->propertyForKey(name));
    EXPECT_EQ(sub->propertyForKey(name)->propertyIndex(), row.subIndex);
  }
  // Persistent definitions are shared, as the same objects at the same positions.
  const Ref<NSArray> itemPersistent = item->persistentPropertyDefinitions();
  const Ref<NSArray> subPersistent = sub->persistentPropertyDefinitions();
  ASSERT_EQ(itemPersistent->count(), 3u);
  ASSERT_EQ(subPersistent->count(), 4u);
  for (uint64_t i = 0; i < itemPersistent->count(); ++i) EXPECT_EQ(itemPersistent->objectAtIndex(i), subPersistent->objectAtIndex(i));
  const Ref<HBPersistentAttributeDefinition> aa = sub->propertyForKey(u"aa"_qs).as<HBPersistentAttributeDefinition>();
  ASSERT_TRUE(aa);
  EXPECT_EQ(aa->persistentPropertyIndex(), 3u);
  EXPECT_EQ(aa->persistentAttributeIndex(), 2u);  // after b and a
}

TEST(HBEntityDescription, GivesDefinitionsOfEachKind) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<HBEntityDescription> item = entity(model, u"Item"_qs);
  const Ref<HBPropertyDefinition> b = item->propertyForKey(u"b"_qs);
  const Ref<HBPropertyDefinition> c = item->propertyForKey(u"c"_qs);
  const Ref<HBPropertyDefinition> total = item->propertyForKey(u"total"_qs);
  const Ref<HBPropertyDefinition> note = item->propertyForKey(u"note"_qs);
  ASSERT_TRUE(b && c && total && note);
  EXPECT_TRUE(b->isPersistent() && b->isPersistentAttribute() && !b->isRelationship() && b->canBeSet());
  EXPECT_TRUE(c->isPersistent() && c->isPersistentRelationship() && c->isRelationship());
  EXPECT_TRUE(total->isDerived() && !total->isPersistent() && total->canBeSet());
  EXPECT_TRUE(note.as<HBStandardPropertyDefinition>());
  EXPECT_FALSE(note->canBeSet());
  EXPECT_EQ(NSStringFromSelector(b->setterSelector()), u"setB:"_qs);
  EXPECT_EQ(total.as<HBDerivedPropertyDefinition>()->calculateSelector(), HB_SEL("calculateDerivedTotal"));
  EXPECT_EQ(c.as<HBPersistentRelationshipDefinition>()->destinationEntity(), entity(model, u"Part"_qs));
  EXPECT_EQ(c.as<HBPersistentRelationshipDefinition>()->inverseRelationshipDefinition(),
            entity(model, u"Part"_qs)->propertyForKey(u"item"_qs));
}

TEST(HBEntityDescription, SubentityWithOtherDelayedFlushingGetsItsOwnDerivedDefinition) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<HBEntityDescription> item = entity(model, u"Item"_qs);
  const Ref<HBEntityDescription> sub = entity(model, u"SubItem"_qs);
  const Ref<HBDerivedPropertyDefinition> inherited = item->propertyForKey(u"total"_qs).as<HBDerivedPropertyDefinition>();
  const Ref<HBDerivedPropertyDefinition> own = sub->propertyForKey(u"total"_qs).as<HBDerivedPropertyDefinition>();
  ASSERT_TRUE(inherited && own);
  EXPECT_NE(inherited, own);
  EXPECT_FALSE(inherited->usesDelayedFlushing());
  EXPECT_TRUE(own->usesDelayedFlushing());
  ASSERT_EQ(sub->derivedPropertyDefinitions()->count(), 2u);
  EXPECT_EQ(sub->derivedPropertyDefinitions()->objectAtIndex(0), Id(inherited));
  EXPECT_EQ(own->derivedPropertyIndex(), 1u);
  EXPECT_EQ(own->propertyIndex(), inherited->propertyIndex());
}

TEST(HBEntityDescription, FindsTheEntityOfAClassOrInstance) {
  const Ref<HBManagedObjectModel> model = makeModel();
  EXPECT_EQ(HBEntityDescription::entityForClass(DefsTestSubItem::classObject()), entity(model, u"SubItem"_qs));
  EXPECT_EQ(entity(model, u"Item"_qs)->managedObjectClass(), DefsTestItem::classObject());
  // OtherSub has the same class; the entity registered first stays the class's entity.
  EXPECT_EQ(HBEntityDescription::entityForClass(DefsTestItem::classObject()), entity(model, u"Item"_qs));
  EXPECT_EQ(HBEntityDescription::entityForClass(Id(DefsTestItem::classObject())), entity(model, u"Item"_qs));
  EXPECT_FALSE(HBEntityDescription::entityForClass(NSSet::classObject()));
}

TEST(HBEntityDescription, LinksTransientRelationshipsWithTheirRecordProperties) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<HBEntityDescription> linked = entity(model, u"Linked"_qs);
  const Ref<HBPersistentRelationshipDefinition> foo = linked->propertyForKey(u"foo"_qs).as<HBPersistentRelationshipDefinition>();
  ASSERT_TRUE(foo);
  EXPECT_EQ(foo->crossStoreRelationshipRecordProperty(), linked->propertyForKey(u"fooCSR"_qs));
  EXPECT_EQ(linked->propertyForKey(u"fooCSR"_qs)->crossStoreRelationshipProperty(), foo);
  ASSERT_EQ(linked->crossStoreRelationships()->count(), 1u);
  EXPECT_EQ(linked->crossStoreRelationships()->objectAtIndex(0), Id(foo));
  for (const char* name : {"bar", "qux"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(linked->propertyForKey(QString::fromUtf8(name)).as<HBPersistentRelationshipDefinition>()
                     ->crossStoreRelationshipRecordProperty());
  }
}

TEST(HBEntityDescription, AnEntityWithoutAClassHasItsPersistentAndFixedStandardProperties) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<HBEntityDescription> linked = entity(model, u"Linked"_qs);
  EXPECT_EQ(linked->managedObjectClass(), nullptr);
  EXPECT_EQ(linked->allPropertyDefinitionsByName()->count(), 7u);  // six persistent and one standard
  EXPECT_TRUE(linked->propertyForKey(u"canBeInDerivedRelationship"_qs).as<HBStandardPropertyDefinition>());
  EXPECT_EQ(linked->managedObjectClassHierarchy()->count(), 0u);
}

TEST(HBEntityDescription, FollowsKeyPathsThroughPersistentRelationshipsOnly) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<HBEntityDescription> item = entity(model, u"Item"_qs);
  const Ref<HBEntityDescription> part = entity(model, u"Part"_qs);
  EXPECT_EQ(item->propertyForKeyPath(u"c.item"_qs), part->propertyForKey(u"item"_qs));
  EXPECT_EQ(item->propertyForKeyPath(u"c.item.b"_qs), item->propertyForKey(u"b"_qs));
  EXPECT_FALSE(item->propertyForKeyPath(u"a.item"_qs));      // an attribute
  EXPECT_FALSE(item->propertyForKeyPath(u"total.item"_qs));  // a derived property
  EXPECT_FALSE(item->propertyForKeyPath(u"nothing.item"_qs));
}

TEST(HBEntityDescription, FindsTheCommonEntity) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<HBEntityDescription> item = entity(model, u"Item"_qs), sub = entity(model, u"SubItem"_qs),
                                 other = entity(model, u"OtherSub"_qs), part = entity(model, u"Part"_qs);
  struct Row {
    const char* why;
    Ref<NSSet> entities;
    Ref<HBEntityDescription> expected;
  };
  const Row rows[] = {
      {"siblings", NSSet::of({sub, other}), item},
      {"an entity and its subentity", NSSet::of({item, sub}), item},
      {"different trees", NSSet::of({sub, part}), nullptr},
      {"one entity", NSSet::of({sub}), sub},
      {"none", NSSet::set(), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(HBEntityDescription::commonEntityOfEntities(row.entities), row.expected);
  }
}

TEST(HBEntityDescription, EnumeratesOneEntityOrACollectionUntilStopped) {
  const Ref<HBManagedObjectModel> model = makeModel();
  int calls = 0;
  HBEntityDescription::enumerateEntitiesUsingBlock(entity(model, u"Item"_qs), [&](const Ref<HBEntityDescription>&, bool&) { ++calls; });
  EXPECT_EQ(calls, 1);
  calls = 0;
  HBEntityDescription::enumerateEntitiesUsingBlock(model->entities(), [&](const Ref<HBEntityDescription>&, bool& stop) {
    stop = ++calls == 2;
  });
  EXPECT_EQ(calls, 2);
}

TEST(HBEntityDescription, ComputesDerivedPropertiesAffectedByAKeyOnce) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<HBEntityDescription> item = entity(model, u"Item"_qs);
  const int before = gAffectingMoodCalls;
  const Ref<NSSet> affected = item->derivedPropertiesDirectlyAffectedByNonPropertyKey(u"mood"_qs);
  ASSERT_TRUE(affected);
  EXPECT_EQ(affected->count(), 1u);
  EXPECT_TRUE(affected->member(item->propertyForKey(u"total"_qs)));
  EXPECT_EQ(item->derivedPropertiesDirectlyAffectedByNonPropertyKey(u"mood"_qs), affected);
  EXPECT_EQ(gAffectingMoodCalls - before, 1);
  const Ref<NSSet> none = item->derivedPropertiesDirectlyAffectedByNonPropertyKey(u"weather"_qs);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->count(), 0u);
  EXPECT_EQ(item->derivedPropertiesDirectlyAffectedByNonPropertyKey(u"weather"_qs), none);  // kept, also empty
}

TEST(HBEntityDescription, NamesChangeGroupKeysAlongEntitiesAndClasses) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const Ref<HBEntityDescription> sub = entity(model, u"SubItem"_qs);
  EXPECT_EQ(HB::entityNameForChangeGroupKey(sub), u"SubItem"_qs);
  EXPECT_EQ(HB::superProvider(sub), Id(entity(model, u"Item"_qs)));
  EXPECT_FALSE(HB::superProvider(entity(model, u"Item"_qs)));
  const Id plain = NSSet::set();
  const Id provider = HB::entityNameForChangeGroupKeyProvider(plain);
  EXPECT_EQ(HB::entityNameForChangeGroupKey(provider), plain->className());
  // The providers sit below the context, so they spell the context's constant themselves.
  EXPECT_EQ(HB::entityNameForChangeGroupKey(Id(NSObject::classObject())), HBChangeGroupNameSegmentMultipleEntities);
  EXPECT_EQ(HB::superProvider(Id(NSSet::classObject())), Id(NSObject::classObject()));
}

TEST(HBEntityDescription, ListsItsDefinitions) {
  const Ref<HBManagedObjectModel> model = makeModel();
  const QString text = entity(model, u"Item"_qs)->entityDescription();
  EXPECT_TRUE(text.startsWith(u"Item:\n"_qs));
  EXPECT_TRUE(text.contains(u" P2: c\n"_qs));
  EXPECT_TRUE(text.contains(u" D0: total\n"_qs));
}

}  // namespace
