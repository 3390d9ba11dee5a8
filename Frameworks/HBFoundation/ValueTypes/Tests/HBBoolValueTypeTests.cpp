// HBBoolValueType and HBMixedBoolValueType: the yes/no formatter the options ask for, the
// mixed state, and the presets no and yes.
#include "HBFoundation/ValueTypes/HBBoolValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBBoolFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBMixedBoolValueType.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include <gtest/gtest.h>

namespace {

// Texts in the non-localised language are the keys themselves.
Ref<HBLocality> keysLocality() {
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"en_US"_qs, HBLanguageNonLocalized.string());
}

Ref<NSDictionary> showsYesNo() {
  return NSDictionary::of({{Id(u"HBBoolFormatterShowsYesNo"_qs), NSNumber::yes()}});
}

Ref<HBBoolFormatter> formatter(const Ref<HBValueType>& type, const Ref<NSDictionary>& options) {
  return type->formatterForContextOptionsObjectKeyPath(keysLocality(), options, nullptr, QString()).as<HBBoolFormatter>();
}

TEST(HBBoolValueType, FormatterShowsTheTextsTheOptionAsksFor) {
  const Ref<HBValueType> type = meta<HBBoolValueType>().valueType();
  const Ref<HBBoolFormatter> plain = formatter(type, nullptr);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->showsYesAndNo());
  EXPECT_FALSE(plain->allowsMixed());
  EXPECT_TRUE(NS::isEqual(plain->locality(), keysLocality()));
  EXPECT_EQ(plain->stringForObjectValue(NSNumber::yes()), u"true"_qs);
  const Ref<HBBoolFormatter> yesNo = formatter(type, showsYesNo());
  ASSERT_TRUE(yesNo);
  EXPECT_EQ(yesNo->stringForObjectValue(NSNumber::numberWithInt(1)), u"yes"_qs);
  EXPECT_EQ(yesNo->stringForObjectValue(NSNumber::numberWithInt(0)), u"no"_qs);
  // Without mixed states -1 is just true.
  EXPECT_EQ(yesNo->stringForObjectValue(NSNumber::numberWithInt(-1)), u"yes"_qs);
}

TEST(HBMixedBoolValueType, FormatterShowsAndReadsTheMixedState) {
  const Ref<HBBoolFormatter> mixed = formatter(meta<HBMixedBoolValueType>().valueType(), showsYesNo());
  ASSERT_TRUE(mixed);
  EXPECT_TRUE(mixed->allowsMixed());
  EXPECT_EQ(mixed->stringForObjectValue(NSNumber::numberWithInt(-1)), u"mixed"_qs);
  struct Row {
    QString text;
    Id expected;
  };
  const Row rows[] = {{u"mix"_qs, NSNumber::numberWithInt(-1)}, {u"y"_qs, NSNumber::yes()},
                      {u"0"_qs, NSNumber::no()},                {u"   "_qs, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    Id value = Id(u"untouched"_qs);
    EXPECT_TRUE(mixed->getObjectValueForStringErrorDescription(&value, row.text, nullptr));
    EXPECT_TRUE(NS::isEqual(value, row.expected));
  }
}

TEST(HBBoolValueType, PresetsAreNoAndYesWithNoValueAsAChoice) {
  for (const Ref<HBValueType>& type : {meta<HBBoolValueType>().valueType(), meta<HBMixedBoolValueType>().valueType()}) {
    SCOPED_TRACE(type->className().toStdString());
    Ref<HBValueGroup> values;
    EXPECT_EQ(type->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values),
              HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
    ASSERT_TRUE(values);
    EXPECT_TRUE(values->deepValues()->isEqualToArray(NSArray::of({NSNumber::no(), NSNumber::yes()})));
    EXPECT_EQ(type->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
              HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
  }
}

}  // namespace
