// The value types of view states: their value classes and the rectangle's shared formatter.
#include "HBFoundation/ValueTypes/HBRectValueType.h"
#include "HBFoundation/ValueTypes/HBScrollViewStatesValueType.h"
#include "HBFoundation/ValueTypes/HBSplitViewStateValueType.h"
#include "HBFoundation/ValueTypes/HBSplitViewStatesValueType.h"

#include "HBFoundation/ValueTypes/HBRect.h"
#include "HBFoundation/ValueTypes/HBScrollViewState.h"
#include "HBFoundation/ValueTypes/HBSplitViewState.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HBViewStateValueTypes, ValueClasses) {
  EXPECT_EQ(meta<HBSplitViewStateValueType>().valueType()->valueClass(), HBSplitViewState::classObject());
  EXPECT_EQ(meta<HBRectValueType>().valueType()->valueClass(), HBRect::classObject());
  // The array types name their items also in the shared instance and in one made with a key path.
  const Ref<HBArrayValueType> arrays[] = {
      meta<HBSplitViewStatesValueType>().valueType().as<HBArrayValueType>(),
      HBSplitViewStatesValueType::alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          u"states"_qs, 0, nullptr, nullptr),
      meta<HBScrollViewStatesValueType>().valueType().as<HBArrayValueType>()};
  const NSClass* items[] = {HBSplitViewState::classObject(), HBSplitViewState::classObject(),
                            HBScrollViewState::classObject()};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(arrays[i]);
    EXPECT_EQ(arrays[i]->itemClass(), items[i]);
    EXPECT_EQ(arrays[i]->valueClass(), NSArray::classObject());
  }
  EXPECT_EQ(arrays[1]->fallbackKeyPath(), u"states"_qs);
}

TEST(HBRectValueType, SharedFormatterReadsAndWritesTheTextForm) {
  const Ref<HBValueType> type = meta<HBRectValueType>().valueType();
  const Ref<NSFormatter> formatter = type->directFormatterForContextOptionsObjectKeyPath(nullptr, nullptr, nullptr, QString());
  ASSERT_TRUE(formatter);
  EXPECT_EQ(type->directFormatterForContextOptionsObjectKeyPath(nullptr, nullptr, nullptr, u"frame"_qs), formatter);

  const Ref<HBRect> rect = HBRect::alloc()->initWithCGRect(NSMakeRect(1.5, -2, NAN, 4));
  EXPECT_EQ(formatter->stringForObjectValue(rect), u"1.5, -2, nan, 4"_qs);

  Id value;
  QString description;
  EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, u"1.5, -2, nan, 4"_qs, &description));
  EXPECT_TRUE(NS::isEqual(value, rect));
  value = rect;
  EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, QString(u""_qs), &description));
  EXPECT_FALSE(value);
  EXPECT_FALSE(formatter->getObjectValueForStringErrorDescription(&value, u"1, 2, 3"_qs, &description));
}

}  // namespace
