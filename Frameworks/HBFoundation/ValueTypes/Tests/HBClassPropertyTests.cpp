// HBClassProperty: one shared description per (class, name), selectors, the value type asked
// once, and the localised name.
#include "HBFoundation/ValueTypes/HBClassProperty.h"

#include "HBFoundation/ValueTypes/HBStringValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> titleValueTypeAsked{0};

class ClassPropertyTestItem : public NSObject {
  HB_OBJECT(ClassPropertyTestItem, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    Ref<HBValueType> titleValueType() {
      ++titleValueTypeAsked;
      return meta<HBStringValueType>().valueType();
    }
  };

protected:
  ClassPropertyTestItem() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(ClassPropertyTestItem, NSObject) {
  HB_CLASS_METHOD(b, "titleValueType", ClassPropertyTestItem, titleValueType);
}

namespace {

TEST(HBClassProperty, OneSharedDescriptionPerPair) {
  auto& properties = meta<HBClassProperty>();
  NSClass* cls = ClassPropertyTestItem::classObject();
  EXPECT_FALSE(properties.classPropertyWithObjectClassNameCreateIfNone(cls, u"neverAsked"_qs, false));
  const Ref<HBClassProperty> title = properties.classPropertyWithObjectClassName(cls, u"title"_qs);
  ASSERT_TRUE(title);
  EXPECT_EQ(properties.classPropertyWithObjectClassName(cls, u"title"_qs), title);
  EXPECT_EQ(properties.classPropertyWithObjectClassNameCreateIfNone(cls, u"title"_qs, false), title);
  EXPECT_EQ(properties.classPropertyWithObjectClassNameName(u"ClassPropertyTestItem"_qs, u"title"_qs), title);
  EXPECT_FALSE(properties.classPropertyWithObjectClassNameName(u"NoSuchClassAnywhere"_qs, u"title"_qs));
  EXPECT_NE(properties.classPropertyWithObjectClassName(cls, u"other"_qs), title);
  EXPECT_EQ(title->copy(), Id(title));

  EXPECT_EQ(title->objectClass(), cls);
  EXPECT_EQ(title->objectClassName(), u"ClassPropertyTestItem"_qs);
  EXPECT_EQ(title->getterSelector(), HB_SEL("title"));
  EXPECT_EQ(title->setterSelector(), HB_SEL("setTitle:"));
  EXPECT_TRUE(title->description().endsWith(u": objectClass: ClassPropertyTestItem name: title"_qs));
}

TEST(HBClassProperty, AsksForTheValueTypeOnce) {
  const Ref<HBClassProperty> title =
      meta<HBClassProperty>().classPropertyWithObjectClassName(ClassPropertyTestItem::classObject(), u"title"_qs);
  const int before = titleValueTypeAsked.load();
  EXPECT_EQ(title->valueType(), meta<HBStringValueType>().valueType());
  EXPECT_EQ(title->valueType(), meta<HBStringValueType>().valueType());
  EXPECT_LE(titleValueTypeAsked.load() - before, 1);
  // A key without a value type answers nil every time.
  const Ref<HBClassProperty> untyped =
      meta<HBClassProperty>().classPropertyWithObjectClassName(ClassPropertyTestItem::classObject(), u"untyped"_qs);
  EXPECT_FALSE(untyped->valueType());
  EXPECT_FALSE(untyped->valueType());
}

TEST(HBClassProperty, LocalizedNameFallsBackToTheKey) {
  const Ref<HBClassProperty> title =
      meta<HBClassProperty>().classPropertyWithObjectClassName(ClassPropertyTestItem::classObject(), u"title"_qs);
  EXPECT_EQ(title->localizedNameForLanguage(u"en"_qs), u"ClassPropertyTestItem.property.title"_qs);
}

}  // namespace
