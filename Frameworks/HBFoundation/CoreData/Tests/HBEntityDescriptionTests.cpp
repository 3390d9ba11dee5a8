// HBEntityDescription: preparing entity trees: definitions by name and index, shared
// definitions in subentities, property indexes, the class registry and the lookups.
#include "HBFoundation/CoreData/HBEntityDescription.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/CoreData/HBPersistentAttributeDefinition.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/CoreData/HBStandardPropertyDefinition.h"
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
class DefsTestItem : public HBManagedObject {
  HB_OBJECT(DefsTestItem, HBManagedObject)
public:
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
  b.entity(u"Part"_qs);
  b.toOne(u"item"_qs, u"Item"_qs).inverse(u"c"_qs);
  QString problem;
  const Ref<NSManagedObjectModel> source = b.build(&problem);
  EXPECT_TRUE(source) << problem.toStdString();
  const Ref<HBManagedObjectModel> model = HBManagedObjectModel::alloc()->initWithModel(source);
  model->prepareEntities();
  return model;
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
}

}  // namespace
