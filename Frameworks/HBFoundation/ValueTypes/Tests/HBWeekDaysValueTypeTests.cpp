// HBWeekDaysValueType: sets of days as text in display and export forms and several
// languages, lenient reading, and the presets mode.
#include "HBFoundation/ValueTypes/HBWeekDaysValueType.h"

#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Ref<HBWeekDaysValueType> weekDaysType() { return meta<HBWeekDaysValueType>().valueType().as<HBWeekDaysValueType>(); }

Ref<NSFormatter> formatter(const char* locale, const char* language, bool forImportExport) {
  const Ref<HBLocality> locality =
      HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), QString::fromUtf8(language));
  const Ref<NSDictionary> options =
      forImportExport ? NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}}) : nullptr;
  return weekDaysType()->formatterForContextOptionsObjectKeyPath(ProtoRef<HBValueTypeContext>(locality), options,
                                                                 nullptr, QString());
}

int64_t parsed(const Ref<NSFormatter>& formatter, const QString& text) {
  Id value;
  EXPECT_TRUE(formatter->getObjectValueForStringError(&value, text, nullptr));
  const Ref<NSNumber> number = value.as<NSNumber>();
  EXPECT_TRUE(number);
  return number ? number->longLongValue() : -1;
}

struct Row {
  const char* name;
  const char* locale;
  const char* language;
  bool forImportExport;
  int64_t days;
  const char* text;
};

class HBWeekDaysValueTypeText : public testing::TestWithParam<Row> {};

TEST_P(HBWeekDaysValueTypeText, WritesTheDaysAndReadsThemBack) {
  const Row& row = GetParam();
  const Ref<NSFormatter> days = formatter(row.locale, row.language, row.forImportExport);
  ASSERT_TRUE(days);
  EXPECT_EQ(days->stringForObjectValue(NSNumber::numberWithLongLong(row.days)).toStdString(), row.text);
  EXPECT_EQ(parsed(days, QString::fromUtf8(row.text)), row.days);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HBWeekDaysValueTypeText,
    testing::Values(Row{"SundayAndSaturday", "en_US", "en", false, 65, "Sunday, Saturday"},
                    Row{"SundayAndSaturdayForExport", "en_US", "en", true, 65, "sunday saturday"},
                    Row{"NoDay", "en_US", "en", false, 0, ""},
                    Row{"NoDayForExport", "en_US", "en", true, 0, ""},
                    Row{"EveryDay", "en_US", "en", false, 127,
                        "Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday"},
                    Row{"German", "de_DE", "de", false, 34, "Montag, Freitag"},
                    Row{"GermanExportIsUnlocalised", "de_DE", "de", true, 34, "monday friday"},
                    Row{"NonLocalizedLanguage", "en_US", "NonLocalized", false, 65, "sunday, saturday"},
                    Row{"HebrewFallsBackToEnglish", "he_IL", "he", false, 2, "Monday"}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(HBWeekDaysValueType, ReadsLenientlyAndNeverFails) {
  struct Case {
    const char* name;
    bool forImportExport;
    const char* text;
    int64_t days;
  };
  const Case cases[] = {
      {"SpacesAndCapitalsAndAnUnknownWord", false, "Monday , FRIDAY , someday", 34},
      {"OnlyUnknownWords", false, "someday, never", 0},
      {"Empty", false, "", 0},
      {"RepeatedDay", false, "monday,monday", 2},
      {"ExportSplitsAtSpacesOnly", true, "sunday,saturday", 0},  // one piece that names no day
      {"ExportDoubleSpace", true, "sunday  saturday", 65},
      {"ExportCapitals", true, "SUNDAY Friday", 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(formatter("en_US", "en", c.forImportExport), QString::fromUtf8(c.text)), c.days);
  }
  // Without a place for the value, nothing is stored and the answer is still yes.
  EXPECT_TRUE(formatter("en_US", "en", false)->getObjectValueForStringErrorDescription(nullptr, u"monday"_qs, nullptr));
  // German names read back in German; English names are not German names.
  EXPECT_EQ(parsed(formatter("de_DE", "de", false), u"sonntag, SAMSTAG"_qs), 65);
  EXPECT_EQ(parsed(formatter("de_DE", "de", false), u"Sunday"_qs), 0);
}

TEST(HBWeekDaysValueType, AddsMultipleToTheBaseMode) {
  EXPECT_EQ(weekDaysType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
            HBPresetValuesModeMultiple);
  const Ref<HBValueGroup> weekends = HBValueGroup::groupWithValues(NSArray::of({NSNumber::numberWithInt(65)}));
  const Ref<HBWeekDaysValueType> withPresets =
      HBWeekDaysValueType::alloc()
          ->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
              QString(), 0,
              [weekends](const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&,
                         Ref<HBValueGroup>* values) {
                if (values) *values = weekends;
                return HBPresetValuesModeSuggestions;
              },
              nullptr)
          .as<HBWeekDaysValueType>();
  Ref<HBValueGroup> values;
  EXPECT_EQ(withPresets->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values),
            HBPresetValuesModeSuggestions | HBPresetValuesModeMultiple);
  EXPECT_EQ(values, weekends);
  EXPECT_EQ(weekDaysType()->localizationKeyPrefixForContext(nullptr), u"valueType.weekDay."_qs);
}

}  // namespace

// A set-of-days type of another bundle (one without the day names), as model subclasses are.
class HBWeekDaysValueTypeTestsForeign : public HBWeekDaysValueType {
  HB_OBJECT(HBWeekDaysValueTypeTestsForeign, HBWeekDaysValueType)
public:
  Ref<NSBundle> localizationBundle() override {
    return NSBundle::bundleWithPath(
        QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/ValueTypes/Tests/Bundles/EnumFormatterTests"));
  }

protected:
  HBWeekDaysValueTypeTestsForeign() = default;
};
HB_IMPLEMENT_CLASS(HBWeekDaysValueTypeTestsForeign, HBWeekDaysValueType) {}

namespace {

TEST(HBWeekDaysValueType, DayNamesComeFromTheFoundationTablesWhateverTheSubclassesBundle) {
  const Ref<HBLocality> german = HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"de_DE"_qs, u"de"_qs);
  const Ref<NSFormatter> days =
      meta<HBWeekDaysValueTypeTestsForeign>().valueType()->formatterForContext(ProtoRef<HBValueTypeContext>(german));
  ASSERT_TRUE(days);
  EXPECT_EQ(days->stringForObjectValue(NSNumber::numberWithInt(65)), u"Sonntag, Samstag"_qs);
  EXPECT_EQ(parsed(days, u"montag, freitag"_qs), 34);
}

// The names are the week-day type's, so with presets of single-day bits the value of bit i
// is named after day i and back.
TEST(HBWeekDaysValueType, NamesBelongToTheBitsOfTheDays) {
  const Ref<NSArray> names = weekDaysType()->unlocalizedValueNamesForContext(nullptr);
  ASSERT_EQ(NS::count(names), 7u);
  EXPECT_EQ(NS::description(names->firstObject()), u"sunday"_qs);
  EXPECT_EQ(NS::description(names->lastObject()), u"saturday"_qs);

  std::vector<Id> bits;
  for (int day = 0; day < 7; ++day) bits.push_back(NSNumber::numberWithInt(1 << day));
  const Ref<HBValueGroup> singleDays = HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(bits)));
  const Ref<HBWeekDaysValueType> type =
      HBWeekDaysValueType::alloc()
          ->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
              QString(), 0,
              [singleDays](const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&,
                           Ref<HBValueGroup>* values) {
                if (values) *values = singleDays;
                return HBPresetValuesModeExclusive;
              },
              nullptr)
          .as<HBWeekDaysValueType>();
  EXPECT_EQ(type->unlocalizedNameForValue(NSNumber::numberWithInt(4)), u"tuesday"_qs);
  EXPECT_EQ(type->unlocalizedNameForValue(NSNumber::numberWithInt(64)), u"saturday"_qs);
  Id value;
  EXPECT_TRUE(type->valueForUnlocalizedName(&value, u"friday"_qs));
  EXPECT_TRUE(NS::isEqual(value, NSNumber::numberWithInt(32)));
}

}  // namespace
