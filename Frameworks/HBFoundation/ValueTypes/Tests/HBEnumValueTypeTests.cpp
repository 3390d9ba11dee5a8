// HBEnumValueType: names of values and values of names through a nested preset group, the
// nil-value name with and without the mode bit, and the formatter in several languages.
#include "HBFoundation/ValueTypes/HBEnumValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBEnumFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const QString kBundleFolder = QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/ValueTypes/Tests/Bundles/");

Ref<NSBundle> testBundle() { return NSBundle::bundleWithPath(kBundleFolder + u"EnumFormatterTests"_qs); }

Id number(int64_t value) { return NSNumber::numberWithLongLong(value); }

}  // namespace

// Alignments: 0 "left", 1 "center", then a nested group of 2 "right" and 3 "justified"; 9 of
// category 2, which no walk sees, and "automatic" for no value.
class HBEnumValueTypeTestsAlignment : public HBEnumValueType {
  HB_OBJECT(HBEnumValueTypeTestsAlignment, HBEnumValueType)
public:
  HBPresetValuesMode mode = HBPresetValuesMode(HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
  int presetRequests = 0;

  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>&, const Id&,
                                                                   const Ref<NSDictionary>&,
                                                                   Ref<HBValueGroup>* values) override {
    ++presetRequests;
    if (values && mode) {
      const Ref<HBValueGroup> nested = HBValueGroup::alloc()->init();
      nested->setName(u"more"_qs);
      nested->addValue(number(2));
      nested->addValue(number(3));
      const Ref<HBValueGroup> group = HBValueGroup::alloc()->init();
      group->addValue(number(0));
      group->addValueWithCategory(number(9), 2);
      group->addValue(number(1));
      group->addGroup(nested);
      group->makeImmutable();
      *values = group;
    }
    return mode;
  }
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) override {
    return NSArray::of({u"left"_qs, u"center"_qs, u"right"_qs, u"justified"_qs});
  }
  QString unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>&,
                                                   const Ref<NSDictionary>&) override {
    return u"automatic"_qs;
  }
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) override {
    return u"valueType.testAlignment."_qs;
  }
  Ref<NSBundle> localizationBundle() override { return testBundle(); }

protected:
  HBEnumValueTypeTestsAlignment() = default;
};
HB_IMPLEMENT_CLASS(HBEnumValueTypeTestsAlignment, HBEnumValueType) {}

namespace {

Ref<HBEnumValueTypeTestsAlignment> alignmentType(int32_t mode) {
  const Ref<HBEnumValueTypeTestsAlignment> type = HBEnumValueTypeTestsAlignment::alloc()->init().as<HBEnumValueTypeTestsAlignment>();
  type->mode = HBPresetValuesMode(mode);
  return type;
}

Ref<HBLocality> locality(const char* locale, const char* language) {
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), QString::fromUtf8(language));
}

TEST(HBEnumValueType, ValuesAndNamesMeetAtTheirPositionInTheDeepWalk) {
  const Ref<HBEnumValueTypeTestsAlignment> type = alignmentType(HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
  struct Row {
    const char* name;
    Id value;
  };
  const Row rows[] = {{"left", number(0)}, {"center", number(1)}, {"right", number(2)}, {"justified", number(3)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString name = QString::fromUtf8(row.name);
    EXPECT_EQ(type->unlocalizedNameForValue(row.value), name);
    Id value = number(99);
    EXPECT_TRUE(type->valueForUnlocalizedName(&value, name));
    EXPECT_TRUE(NS::isEqual(value, row.value));
  }
  // Numbers compare by value whatever their kind.
  EXPECT_EQ(type->unlocalizedNameForValue(NSNumber::numberWithDouble(1.0)), u"center"_qs);
}

TEST(HBEnumValueType, ValuesAndNamesOutsideTheListHaveNoCounterpart) {
  const Ref<HBEnumValueTypeTestsAlignment> type = alignmentType(HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
  for (const Id& value : {number(9) /* category 2 */, number(4), Id(u"left"_qs), Id(NSNull::null())}) {
    SCOPED_TRACE(NS::description(value).toStdString());
    EXPECT_TRUE(type->unlocalizedNameForValue(value).isNull());
  }
  for (const QString& name : {u"Left"_qs, u" left"_qs, u""_qs, u"more"_qs /* a group's name */, u"Links"_qs}) {
    SCOPED_TRACE(name.toStdString());
    Id value = number(99);
    EXPECT_FALSE(type->valueForUnlocalizedName(&value, name));
    EXPECT_TRUE(NS::isEqual(value, number(99))) << "no match leaves the out value alone";
  }
}

TEST(HBEnumValueType, NilValueNameParsesToNilOnlyWhenTheModeIncludesNil) {
  const Ref<HBEnumValueTypeTestsAlignment> withNil =
      alignmentType(HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
  EXPECT_EQ(withNil->unlocalizedNameForValue(nullptr), u"automatic"_qs);
  Id value = number(99);
  EXPECT_TRUE(withNil->valueForUnlocalizedName(&value, u"automatic"_qs));
  EXPECT_FALSE(value);

  // Without the bit the name is looked up among the value names, where it is not.
  const Ref<HBEnumValueTypeTestsAlignment> withoutNil = alignmentType(HBPresetValuesModeExclusive);
  value = number(99);
  EXPECT_FALSE(withoutNil->valueForUnlocalizedName(&value, u"automatic"_qs));
  EXPECT_TRUE(NS::isEqual(value, number(99)));
  EXPECT_EQ(withoutNil->unlocalizedNameForValue(nullptr), u"automatic"_qs);
}

}  // namespace

// The alignments without a name for no value.
class HBEnumValueTypeTestsUnnamedNil : public HBEnumValueTypeTestsAlignment {
  HB_OBJECT(HBEnumValueTypeTestsUnnamedNil, HBEnumValueTypeTestsAlignment)
public:
  QString unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>&,
                                                   const Ref<NSDictionary>&) override {
    return QString();
  }

protected:
  HBEnumValueTypeTestsUnnamedNil() = default;
};
HB_IMPLEMENT_CLASS(HBEnumValueTypeTestsUnnamedNil, HBEnumValueTypeTestsAlignment) {}

namespace {

// No name for no value means no text stands for it, even with the mode bit: neither the
// empty name nor a missing one parses to nil.
TEST(HBEnumValueType, WithoutANilValueNameNoNameParsesToNil) {
  const Ref<HBEnumValueTypeTestsUnnamedNil> type = HBEnumValueTypeTestsUnnamedNil::alloc()->init().as<HBEnumValueTypeTestsUnnamedNil>();
  type->mode = HBPresetValuesMode(HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
  EXPECT_TRUE(type->unlocalizedNameForValue(nullptr).isNull());
  for (const QString& name : {u""_qs, QString()}) {
    SCOPED_TRACE(name.isNull() ? "null" : "empty");
    Id value = number(99);
    EXPECT_FALSE(type->valueForUnlocalizedName(&value, name));
    EXPECT_TRUE(NS::isEqual(value, number(99)));
  }
  Id value;
  EXPECT_TRUE(type->valueForUnlocalizedName(&value, u"right"_qs));
  EXPECT_TRUE(NS::isEqual(value, number(2)));
}

TEST(HBEnumValueType, NoPresetsMeansNoLocalizableValuesAndNoFormatter) {
  const Ref<HBEnumValueTypeTestsAlignment> type = alignmentType(0);
  EXPECT_EQ(type->localizableValuesForContext(nullptr)->count(), 0u);
  EXPECT_FALSE(type->formatterForContext(locality("en_US", "en")));
  EXPECT_TRUE(type->unlocalizedNameForValue(number(1)).isNull());
}

TEST(HBEnumValueType, LocalizableValuesAreTheDeepValues) {
  const Ref<NSArray> values = alignmentType(HBPresetValuesModeExclusive)->localizableValuesForContext(nullptr);
  EXPECT_TRUE(values->isEqualToArray(NSArray::of({number(0), number(1), number(2), number(3)})));
  EXPECT_EQ(HBEnumValueType::classObject()->name(), u"HBEnumValueType"_qs);
  EXPECT_EQ(alignmentType(0)->valueClass(), NSNumber::classObject());
}

// The formatter of each language shows the localised names (the bare name where the prefixed
// key has no text), reads them back, and reads the English names through its fallback.
TEST(HBEnumValueType, FormatterShowsAndReadsNamesInTheContextsLanguage) {
  struct Row {
    const char* locale;
    const char* language;
    QString left, justified, automatic;
  };
  const Row rows[] = {
      {"en_US", "en", u"Left"_qs, u"Justified (bare)"_qs, u"Automatic"_qs},
      {"de_DE", "de", u"Links"_qs, u"Blocksatz"_qs, u"Automatisch"_qs},
      {"ar_EG", "ar", u"يسار"_qs, u"ضبط"_qs, u"تلقائي"_qs},
  };
  const Ref<HBEnumValueTypeTestsAlignment> type = alignmentType(HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    const Ref<HBEnumFormatter> formatter = type->formatterForContext(locality(row.locale, row.language)).as<HBEnumFormatter>();
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->stringForObjectValue(number(0)), row.left);
    EXPECT_EQ(formatter->stringForObjectValue(number(3)), row.justified);
    EXPECT_EQ(formatter->stringForObjectValue(nullptr), row.automatic);
    EXPECT_EQ(formatter->hb_unlocalizedNameForValue(number(3)), u"justified"_qs);
    for (const QString& text : {row.justified, u"Justified (bare)"_qs, u"justified"_qs}) {
      Id value;
      EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, text, nullptr)) << text.toStdString();
      EXPECT_TRUE(NS::isEqual(value, number(3))) << text.toStdString();
    }
    Id value = number(99);
    EXPECT_FALSE(formatter->getObjectValueForStringErrorDescription(&value, u"Mitte"_qs, nullptr));
  }
}

TEST(HBEnumValueType, ImportExportFormatterUsesTheBareNames) {
  const Ref<HBEnumValueTypeTestsAlignment> type = alignmentType(HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
  const Ref<NSFormatter> formatter = type->formatterForContextOptionsObjectKeyPath(
      locality("de_DE", "de"), NSDictionary::of({{Id(HBValueTypeFormatterForImportExportKey.string()), NSNumber::yes()}}),
      nullptr, QString());
  ASSERT_TRUE(formatter);
  EXPECT_EQ(formatter->stringForObjectValue(number(2)), u"right"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(nullptr), u"automatic"_qs);
}

}  // namespace
