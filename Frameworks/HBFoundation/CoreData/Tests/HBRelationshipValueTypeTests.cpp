// HBRelationshipValueType: the value class by to-many flag and entity, the base initialiser,
// the blocks passed on, and the weak hold on the destination entity.
#include "HBFoundation/CoreData/HBRelationshipValueType.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBRelationshipValueType> relationshipType(const Ref<HBEntityDescription>& entity, bool isToMany) {
  return HBRelationshipValueType::alloc()
      ->initWithDestinationEntityIsToManyFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          entity, isToMany, QString(), 0, nullptr, nullptr);
}

TEST(HBRelationshipValueType, ValueClassFollowsTheFlagThenTheEntity) {
  // An entity whose class name names no class: its managed object class is unknown.
  const Ref<HBEntityDescription> classless = HBEntityDescription::alloc()->init();
  classless->setManagedObjectClassName(u"HBRelationshipValueTypeTestsNoSuchClass"_qs);
  // A new entity's objects are of the platform's managed object class.
  const Ref<HBEntityDescription> plain = HBEntityDescription::alloc()->init();
  ASSERT_TRUE(plain->managedObjectClass());
  struct Row {
    const char* name;
    Ref<HBEntityDescription> entity;
    bool isToMany;
    NSClass* expected;
  };
  const Row rows[] = {
      {"ToManyWithoutEntity", nullptr, true, NSSet::classObject()},
      {"ToManyWithEntity", classless, true, NSSet::classObject()},
      {"ToOneWithoutEntity", nullptr, false, nullptr},
      {"ToOneOfAClasslessEntity", classless, false, nullptr},
      {"ToOneTakesTheEntitysClass", plain, false, plain->managedObjectClass()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(relationshipType(row.entity, row.isToMany)->valueClass(), row.expected);
  }
}

TEST(HBRelationshipValueType, BaseInitialiserMakesAToOneTypeWithoutEntityAndKeepsTheBlocks) {
  int compared = 0;
  const Ref<HBRelationshipValueType> type =
      HBRelationshipValueType::alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          u"parent.name"_qs, HBValueCumulationModeSum, nullptr,
          [&](const auto&, const Id&, const Id&) {
            ++compared;
            return NSOrderedDescending;
          });
  ASSERT_TRUE(type);
  EXPECT_FALSE(type->isToMany());
  EXPECT_TRUE(type->isReference());
  EXPECT_FALSE(type->destinationEntity());
  EXPECT_EQ(type->fallbackKeyPath(), u"parent.name"_qs);
  EXPECT_EQ(type->valueCumulationMode(), HBValueCumulationModeSum);
  ASSERT_TRUE(type->compareBlock());
  EXPECT_EQ(type->compareBlock()(nullptr, NSNumber::numberWithInt(1), NSNumber::numberWithInt(2)), NSOrderedDescending);
  EXPECT_EQ(compared, 1);

  const Ref<HBValueType> shared = meta<HBRelationshipValueType>().valueType();
  EXPECT_EQ(shared->valueClass(), nullptr);
  EXPECT_EQ(shared, meta<HBRelationshipValueType>().valueType());
}

// The model owns its entities; the type must not keep one alive (entity → definition → type
// → entity would never be freed).
TEST(HBRelationshipValueType, HoldsItsDestinationEntityWeakly) {
  Ref<HBEntityDescription> entity = HBEntityDescription::alloc()->init();
  const Ref<HBRelationshipValueType> type = relationshipType(entity, false);
  EXPECT_EQ(type->destinationEntity(), entity);
  WeakRef<HBEntityDescription> watch(entity);
  entity = nullptr;
  EXPECT_FALSE(watch.lock());
  EXPECT_FALSE(type->destinationEntity());
  EXPECT_EQ(type->valueClass(), nullptr);
}

}  // namespace
