// HBValueType: one shared instance per class, made once even under concurrent first
// requests; initialiser fields; the value classes of the basic types.
#include "HBFoundation/ValueTypes/HBValueType.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBAttributedStringValueType.h"
#include "HBFoundation/ValueTypes/HBBoolValueType.h"
#include "HBFoundation/ValueTypes/HBDataValueType.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace {

// Its own init gives the shared instance a cumulation mode, as subclasses with defaults do.
class SummingValueType : public HBDoubleValueType {
  HB_OBJECT(SummingValueType, HBDoubleValueType)
public:
  Ref<SummingValueType> init() {
    return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
               QString(), HBValueCumulationModeSum, nullptr, nullptr)
        .as<SummingValueType>();
  }

protected:
  SummingValueType() = default;
};
HB_IMPLEMENT_CLASS(SummingValueType, HBDoubleValueType) { HB_INITIALIZER(b, "init", SummingValueType, init); }

TEST(HBValueType, OneSharedInstancePerClass) {
  const Ref<HBValueType> base = meta<HBValueType>().valueType();
  const Ref<HBValueType> doubles = meta<HBDoubleValueType>().valueType();
  const Ref<HBValueType> integers = meta<HBIntegerValueType>().valueType();
  ASSERT_TRUE(base && doubles && integers);
  EXPECT_NE(base, doubles);
  EXPECT_NE(doubles, integers);
  EXPECT_EQ(meta<HBIntegerValueType>().valueType(), integers);
  EXPECT_TRUE(integers->isMemberOfClass(HBIntegerValueType::classObject()));
  EXPECT_EQ(meta<SummingValueType>().valueType()->valueCumulationMode(), HBValueCumulationModeSum);
  EXPECT_EQ(doubles->valueCumulationMode(), HBValueCumulationModeNone);
  EXPECT_TRUE(doubles->fallbackKeyPath().isNull());
}

class ConcurrentValueType : public HBValueType {
  HB_OBJECT(ConcurrentValueType, HBValueType)
protected:
  ConcurrentValueType() = default;
};
HB_IMPLEMENT_CLASS(ConcurrentValueType, HBValueType) {}

TEST(HBValueType, ConcurrentFirstRequestsGetOneInstance) {
  constexpr size_t kThreads = 16;
  std::array<HBValueType*, kThreads> seen{};
  dispatch::Queue::global(dispatch::Priority::Default)->apply(kThreads, [&](size_t i) {
    seen[i] = meta<ConcurrentValueType>().valueType().get();
  });
  for (HBValueType* one : seen) EXPECT_EQ(one, seen[0]);
  EXPECT_TRUE(seen[0]);
}

TEST(HBValueType, InitialiserKeepsItsFields) {
  int compared = 0;
  const Ref<HBValueType> type = HBValueType::alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      u"parent.duration"_qs, HBValueCumulationModeMaximum, nullptr, [&](const Id&, const Id&, const Id&) {
        ++compared;
        return NSOrderedSame;
      });
  EXPECT_EQ(type->fallbackKeyPath(), u"parent.duration"_qs);
  EXPECT_EQ(type->valueCumulationMode(), HBValueCumulationModeMaximum);
  EXPECT_FALSE(type->presetValuesBlock());
  ASSERT_TRUE(type->compareBlock());
  type->compareBlock()(nullptr, nullptr, nullptr);
  EXPECT_EQ(compared, 1);
  EXPECT_FALSE(type->formatterForContext(nullptr));  // the base has no formatter
}

TEST(HBValueType, ValueClassesOfTheBasicTypes) {
  struct Row {
    const char* name;
    Ref<HBValueType> type;
    NSClass* valueClass;
  };
  const Row rows[] = {
      {"Base", meta<HBValueType>().valueType(), NSObject::classObject()},
      {"Double", meta<HBDoubleValueType>().valueType(), NSNumber::classObject()},
      {"Integer", meta<HBIntegerValueType>().valueType(), NSNumber::classObject()},
      {"Bool", meta<HBBoolValueType>().valueType(), NSNumber::classObject()},
      {"String", meta<HBStringValueType>().valueType(), NSString::classObject()},
      {"DateTime", meta<HBDateTimeValueType>().valueType(), NSDate::classObject()},
      {"Data", meta<HBDataValueType>().valueType(), NSData::classObject()},
      {"AttributedString", meta<HBAttributedStringValueType>().valueType(),
       NSClassFromString(u"NSAttributedString"_qs)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.type);
    EXPECT_EQ(row.type->valueClass(), row.valueClass);
  }
  EXPECT_TRUE(HBBoolValueType::classObject()->isSubclassOfClass(HBDoubleValueType::classObject()));
}

}  // namespace
