// HBPropertyDefinition: the naming rules a definition reads from its managed object class,
// value types and value classes, default values, and the optional override selectors.
#include "HBFoundation/CoreData/HBPropertyDefinition.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/CoreData/HBPersistentAttributeDefinition.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/CoreData/HBRelationshipValueType.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"

#include <gtest/gtest.h>

namespace {

int gAmountValueTypeCalls = 0;

// Hooks of the naming rules for the properties of the entity Thing.
class DefsTestThing : public HBManagedObject {
  HB_OBJECT(DefsTestThing, HBManagedObject)
public:
  struct ClassMethods : HBManagedObject::ClassMethods {
    // A constant marker that answers false still marks the property constant.
    Id fooBarIsConstant() { return NSNumber::numberWithBool(false); }
    Ref<HBValueType> amountValueType() {
      ++gAmountValueTypeCalls;
      return meta<HBIntegerValueType>().valueType();
    }
    Id defaultValueForTransformableBlob() { return u"class default"_qs; }
    // Overrides the default by value class for one property, which it is handed.
    Ref<HBValueType> defaultValueTypeForValueClassProperty(const NSClass* valueClass, const Id& property) override {
      const Ref<HBPropertyDefinition> definition = property.as<HBPropertyDefinition>();
      if (definition && definition->name() == u"due"_qs) return meta<HBIntegerValueType>().valueType();
      return HBManagedObject::ClassMethods::defaultValueTypeForValueClassProperty(valueClass, property);
    }
  };
  Id calculateDerivedScore() { return Id(); }
  void setScore(const Id&) {}
  void didFlushScore() {}
  Id calculateDerivedLabel() { return Id(); }
  Ref<HBValueType> fooBarValueType() { return nullptr; }
  Ref<NSDate> when() const { return nullptr; }
  Id plain() const { return Id(); }

protected:
  DefsTestThing() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(DefsTestThing, HBManagedObject) {
  HB_CLASS_METHOD(b, "fooBarIsConstant", DefsTestThing, fooBarIsConstant);
  HB_CLASS_METHOD(b, "amountValueType", DefsTestThing, amountValueType);
  HB_CLASS_METHOD(b, "defaultValueForTransformableBlob", DefsTestThing, defaultValueForTransformableBlob);
  HB_METHOD(b, "calculateDerivedScore", DefsTestThing, calculateDerivedScore);
  HB_METHOD(b, "setScore:", DefsTestThing, setScore);
  HB_METHOD(b, "didFlushScore", DefsTestThing, didFlushScore);
  HB_MARKER(b, "presentationModeForScoreDescription:");
  HB_MARKER(b, "mayChangeScoreError:");
  HB_METHOD(b, "calculateDerivedLabel", DefsTestThing, calculateDerivedLabel);
  HB_MARKER(b, "presentationModeForLabelDescription:");  // label cannot be set: never used
  HB_METHOD(b, "fooBarValueType", DefsTestThing, fooBarValueType);
  HB_MARKER(b, "whenSupportsDerivedProperties");
  HB_MARKER(b, "plainSupportsDerivedProperties");
  HB_MARKER(b, "dueSupportsDerivedProperties");
  b.property("score", &DefsTestThing::plain);
  b.property("label", &DefsTestThing::plain);
  b.property("when", &DefsTestThing::when);
  b.property("plain", &DefsTestThing::plain);
  b.property("due", &DefsTestThing::when);
}

namespace {

class HBPropertyDefinitionTest : public testing::Test {
protected:
  void SetUp() override {
    objectgraph::ModelBuilder b;
    b.entity(u"Thing"_qs).className(u"DefsTestThing"_qs);
    b.attribute(u"fooBar"_qs, NSStringAttributeType);
    b.attribute(u"amount"_qs, NSDoubleAttributeType);
    b.attribute(u"ratio"_qs, NSFloatAttributeType).defaultValue(NSNumber::numberWithDouble(0.5));
    b.attribute(u"blob"_qs, NSTransformableAttributeType);
    b.attribute(u"uuid"_qs, NSUUIDAttributeType);
    b.toMany(u"parts"_qs, u"Part"_qs).inverse(u"thing"_qs);
    b.entity(u"Part"_qs).className(u"DefsTestThing"_qs);
    b.toOne(u"thing"_qs, u"Thing"_qs).inverse(u"parts"_qs);
    model = HBManagedObjectTesting::preparedModel(b);
    ASSERT_TRUE(model);
    thing = model->entityNamed(u"Thing"_qs).as<HBEntityDescription>();
    ASSERT_TRUE(thing);
  }
  Ref<HBPropertyDefinition> property(const char* name) {
    const Ref<HBPropertyDefinition> definition = thing->propertyForKey(QString::fromUtf8(name));
    EXPECT_TRUE(definition) << name;
    return definition;
  }

  Ref<HBManagedObjectModel> model;
  Ref<HBEntityDescription> thing;
};

TEST_F(HBPropertyDefinitionTest, BuildsTheSelectorsOfTheNamingRules) {
  const Ref<HBPersistentPropertyDefinition> fooBar = property("fooBar").as<HBPersistentPropertyDefinition>();
  ASSERT_TRUE(fooBar);
  EXPECT_EQ(NSStringFromSelector(fooBar->getterSelector()), u"fooBar"_qs);
  EXPECT_EQ(NSStringFromSelector(fooBar->setterSelector()), u"setFooBar:"_qs);
  EXPECT_EQ(NSStringFromSelector(fooBar->primitiveGetterSelector()), u"primitiveFooBar"_qs);
  EXPECT_EQ(NSStringFromSelector(fooBar->primitiveSetterSelector()), u"setPrimitiveFooBar:"_qs);
  // A key whose first character is no lower-case letter keeps it after a prefix.
  EXPECT_EQ(NSStringFromSelector(HBSelectorByExtendingKey(u"_x"_qs, "set", ":")), u"set_x:"_qs);
}

TEST_F(HBPropertyDefinitionTest, MarkersCountByPresenceAlone) {
  EXPECT_TRUE(property("fooBar")->isConstant());  // its marker answers false
  EXPECT_FALSE(property("amount")->isConstant());
}

TEST_F(HBPropertyDefinitionTest, DerivedDefinitionsFindTheirOptionalSelectors) {
  const Ref<HBDerivedPropertyDefinition> score = property("score").as<HBDerivedPropertyDefinition>();
  const Ref<HBDerivedPropertyDefinition> label = property("label").as<HBDerivedPropertyDefinition>();
  ASSERT_TRUE(score && label);
  EXPECT_TRUE(score->canBeSet());
  EXPECT_EQ(score->presentationModeSelector(), HB_SEL("presentationModeForScoreDescription:"));
  EXPECT_TRUE(score->hasMayChangeOverride());
  EXPECT_EQ(score->didFlushSelector(), HB_SEL("didFlushScore"));
  // Without a setter the overrides are not looked for, and the answer stays none.
  EXPECT_FALSE(label->canBeSet());
  EXPECT_EQ(label->presentationModeSelector(), nullptr);
  EXPECT_EQ(label->presentationModeSelector(), nullptr);
  EXPECT_FALSE(label->hasMayChangeOverride());
  EXPECT_EQ(label->didFlushSelector(), nullptr);
}

TEST_F(HBPropertyDefinitionTest, ResolvesValueTypesByTheRulesInOrder) {
  struct Row {
    const char* name;
    NSClass* expected;  // class of the value type; nullptr: none
    const char* why;
  };
  const Row rows[] = {
      {"amount", HBIntegerValueType::classObject(), "the class's amountValueType wins over the double type"},
      {"fooBar", HBStringValueType::classObject(), "instances give their own; the attribute type is the fallback"},
      {"ratio", HBDoubleValueType::classObject(), "float attributes take the double type"},
      {"uuid", nullptr, "no value-type class for UUIDs and no declared property"},
      {"when", HBDateTimeValueType::classObject(), "the declared NSDate property gives the date-time default"},
      {"plain", nullptr, "an untyped object property has no default"},
      {"due", HBIntegerValueType::classObject(), "the class overrides the default by value class"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Ref<HBValueType> type = property(row.name)->valueType();
    if (!row.expected) {
      EXPECT_FALSE(type);
      continue;
    }
    ASSERT_TRUE(type);
    EXPECT_EQ(type->class_(), row.expected);
  }
  EXPECT_EQ(property("fooBar")->instancesValueTypeSelector(), HB_SEL("fooBarValueType"));
  EXPECT_EQ(property("amount")->instancesValueTypeSelector(), nullptr);
}

TEST_F(HBPropertyDefinitionTest, ResolvesTheValueTypeOnceAlsoWhenThereIsNone) {
  const Ref<HBPropertyDefinition> amount = property("amount");
  const int before = gAmountValueTypeCalls;
  amount->valueType();
  amount->valueType();
  amount->instancesValueTypeSelector();
  EXPECT_EQ(gAmountValueTypeCalls - before, 1);
  const Ref<HBPropertyDefinition> uuid = property("uuid");
  EXPECT_FALSE(uuid->valueType());
  EXPECT_FALSE(uuid->valueType());
}

TEST_F(HBPropertyDefinitionTest, RelationshipsGetARelationshipValueType) {
  const Ref<HBPersistentRelationshipDefinition> parts = property("parts").as<HBPersistentRelationshipDefinition>();
  ASSERT_TRUE(parts);
  const Ref<HBRelationshipValueType> type = parts->valueType().as<HBRelationshipValueType>();
  ASSERT_TRUE(type);
  EXPECT_TRUE(type->isToMany());
  EXPECT_EQ(type->destinationEntity(), model->entityNamed(u"Part"_qs));
  EXPECT_EQ(type->valueClass(), NSSet::classObject());
  const Ref<HBRelationshipValueType> toOne =
      model->entityNamed(u"Part"_qs).as<HBEntityDescription>()->propertyForKey(u"thing"_qs)->valueType().as<HBRelationshipValueType>();
  ASSERT_TRUE(toOne);
  EXPECT_EQ(toOne->valueClass(), DefsTestThing::classObject());
}

TEST_F(HBPropertyDefinitionTest, OnlyTransformablesTakeTheClassDefault) {
  const Ref<HBPersistentAttributeDefinition> blob = property("blob").as<HBPersistentAttributeDefinition>();
  const Ref<HBPersistentAttributeDefinition> ratio = property("ratio").as<HBPersistentAttributeDefinition>();
  ASSERT_TRUE(blob && ratio);
  EXPECT_TRUE(NS::isEqual(blob->defaultValue(), Id(u"class default"_qs)));
  EXPECT_TRUE(NS::isEqual(ratio->defaultValue(), NSNumber::numberWithDouble(0.5)));
  const Ref<HBPersistentAttributeDefinition> direct =
      HBPersistentAttributeDefinition::alloc()
          ->initWithAttributeDescriptionPersistentPropertyIndexPersistentAttributeIndexDefaultValue(
              ratio->attributeDescription(), 0, 0, u"passed in"_qs);
  EXPECT_TRUE(NS::isEqual(direct->defaultValue(), NSNumber::numberWithDouble(0.5)));
  const Ref<NSArray> listed = thing->transformableAttributeDefinitionsWithDefaultValue();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->count(), 1u);
  EXPECT_EQ(listed->objectAtIndex(0), Id(blob));
  EXPECT_FALSE(model->entityNamed(u"Part"_qs).as<HBEntityDescription>()->transformableAttributeDefinitionsWithDefaultValue());
}

TEST_F(HBPropertyDefinitionTest, ValueClassComesFromTheDeclaredProperty) {
  EXPECT_EQ(property("when")->valueClass(), NSDate::classObject());
  EXPECT_EQ(property("plain")->valueClass(), NSObject::classObject());
  EXPECT_EQ(property("amount")->valueClass(), NSObject::classObject());  // no declared property
}

TEST_F(HBPropertyDefinitionTest, DescribesItselfWithItsName) {
  EXPECT_TRUE(property("fooBar")->description().endsWith(u"> for fooBar"_qs));
  EXPECT_TRUE(property("fooBar")->description().startsWith(u"<HBPersistentAttributeDefinition: "_qs));
}

}  // namespace
