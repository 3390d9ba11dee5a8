// HBEnumValueType and HBEnumFormatter in right-to-left languages (Hebrew, Arabic), with
// English and German beside them: which typed texts read back as which value, and which
// texts (bidirectional marks, vowel points, other scripts, visual order) name no value.
#include "HBFoundation/ValueTypes/HBEnumValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBEnumFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

Ref<NSBundle> testBundle() {
  return NSBundle::bundleWithPath(
      QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/ValueTypes/Tests/Bundles/EnumFormatterTests"));
}

Id number(int64_t value) { return NSNumber::numberWithLongLong(value); }

}  // namespace

// Alignments 0 "left", 1 "center", then a nested group of 2 "right" and 3 "justified" (whose
// text sits under the bare key only); "automatic" is no value, which the mode offers.
class HBEnumRightToLeftTestsAlignment : public HBEnumValueType {
  HB_OBJECT(HBEnumRightToLeftTestsAlignment, HBEnumValueType)
public:
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>&, const Id&,
                                                                   const Ref<NSDictionary>&,
                                                                   Ref<HBValueGroup>* values) override {
    if (values) {
      const Ref<HBValueGroup> nested = HBValueGroup::alloc()->init();
      nested->setName(u"more"_qs);
      nested->addValue(number(2));
      nested->addValue(number(3));
      const Ref<HBValueGroup> group = HBValueGroup::alloc()->init();
      group->addValue(number(0));
      group->addValue(number(1));
      group->addGroup(nested);
      group->makeImmutable();
      *values = group;
    }
    return HBPresetValuesMode(HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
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
  HBEnumRightToLeftTestsAlignment() = default;
};
HB_IMPLEMENT_CLASS(HBEnumRightToLeftTestsAlignment, HBEnumValueType) {}

namespace {

Ref<HBLocality> locality(const char* locale, const char* language) {
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), QString::fromUtf8(language));
}

Ref<NSFormatter> alignmentFormatter(const char* locale, const char* language, const Ref<NSDictionary>& options = nullptr) {
  return meta<HBEnumRightToLeftTestsAlignment>().valueType()->formatterForContextOptionsObjectKeyPath(
      ProtoRef<HBValueTypeContext>(locality(locale, language)), options, nullptr, QString());
}

constexpr int64_t kNoValue = -1;  // the row parses to nil
constexpr int64_t kFails = -2;    // the row does not parse

struct Row {
  const char* name;
  const char* locale;
  const char* language;
  QString text;
  int64_t expected;  // a value, kNoValue or kFails
  const char* reason;
};

// Names are matched exactly (after lowering nothing: these formatters do not capitalise), in
// this order: the localised names, the unlocalised ones, then the English fallback's names.
const Row kRows[] = {
    // Hebrew.
    {"HebrewLocalizedName", "he_IL", "he", u"שמאל"_qs, 0, "the Hebrew name from the table"},
    {"HebrewNameInNestedGroup", "he_IL", "he", u"ימין"_qs, 2, "values of a nested preset group are named in place"},
    {"HebrewBareKeyWithSpaces", "he_IL", "he", u"מיושר לשני הצדדים"_qs, 3, "only the bare key has a text"},
    {"HebrewNilName", "he_IL", "he", u"אוטומטי"_qs, kNoValue, "the localised name of no value"},
    {"HebrewUnlocalizedName", "he_IL", "he", u"center"_qs, 1, "stored names read in every language"},
    {"HebrewUnlocalizedNilName", "he_IL", "he", u"automatic"_qs, kNoValue, "the stored name of no value"},
    {"HebrewEnglishFallback", "he_IL", "he", u"Right"_qs, 2, "the English names through the fallback"},
    {"HebrewEmpty", "he_IL", "he", u""_qs, kNoValue, "the empty text is no value"},
    {"HebrewLeadingRightToLeftMark", "he_IL", "he", u"\u200Fימין"_qs, kFails, "a bidirectional mark is a character"},
    {"HebrewTrailingRightToLeftMark", "he_IL", "he", u"ימין\u200F"_qs, kFails, "a bidirectional mark is a character"},
    {"HebrewEmbedding", "he_IL", "he", u"\u202Bימין\u202C"_qs, kFails, "embedding controls are characters"},
    {"HebrewSurroundingSpaces", "he_IL", "he", u" ימין "_qs, kFails, "names are not trimmed"},
    {"HebrewVowelPoints", "he_IL", "he", u"יָמִין"_qs, kFails, "pointed letters are other characters"},
    {"HebrewVisualOrder", "he_IL", "he", u"ןימי"_qs, kFails, "text stored in visual order is reversed"},
    {"HebrewPrefixOfAName", "he_IL", "he", u"ימי"_qs, kFails, "no prefix matching"},
    {"HebrewTwoNames", "he_IL", "he", u"שמאל ימין"_qs, kFails, "one value, one name"},
    {"HebrewWithColon", "he_IL", "he", u"ימין:"_qs, kFails, "the localizer's tolerance of a colon is not the formatter's"},
    {"HebrewArabicName", "he_IL", "he", u"يمين"_qs, kFails, "another right-to-left language's name"},
    {"HebrewGermanName", "he_IL", "he", u"Rechts"_qs, kFails, "only the English names are a fallback"},
    {"HebrewEnglishInCapitals", "he_IL", "he", u"RIGHT"_qs, kFails, "the fallback's names compare exactly too"},
    {"HebrewDigit", "he_IL", "he", u"2"_qs, kFails, "values are not typed as numbers"},
    // Arabic.
    {"ArabicLocalizedName", "ar_EG", "ar", u"يسار"_qs, 0, "the Arabic name from the table"},
    {"ArabicNameInNestedGroup", "ar_EG", "ar", u"يمين"_qs, 2, "values of a nested preset group are named in place"},
    {"ArabicBareKey", "ar_EG", "ar", u"ضبط"_qs, 3, "only the bare key has a text"},
    {"ArabicNilName", "ar_EG", "ar", u"تلقائي"_qs, kNoValue, "the localised name of no value"},
    {"ArabicUnlocalizedName", "ar_EG", "ar", u"justified"_qs, 3, "stored names read in every language"},
    {"ArabicEnglishFallback", "ar_EG", "ar", u"Centered"_qs, 1, "the English names through the fallback"},
    {"ArabicLetterMark", "ar_EG", "ar", u"\u061Cيمين"_qs, kFails, "the Arabic letter mark is a character"},
    {"ArabicTrailingSpace", "ar_EG", "ar", u"يمين "_qs, kFails, "names are not trimmed"},
    {"ArabicDiacritics", "ar_EG", "ar", u"يَمِين"_qs, kFails, "vowel marks are other characters"},
    {"ArabicTatweel", "ar_EG", "ar", u"يمـين"_qs, kFails, "a stretched word is other characters"},
    {"ArabicPresentationForms", "ar_EG", "ar", u"\uFEF3\uFEE4\uFEF4\uFEE6"_qs, kFails, "no compatibility folding"},
    {"ArabicIndicDigit", "ar_EG", "ar", u"\u0662"_qs, kFails, "values are not typed as numbers"},
    {"ArabicHebrewName", "ar_EG", "ar", u"ימין"_qs, kFails, "another right-to-left language's name"},
    // The same type left to right, for comparison.
    {"GermanLocalizedName", "de_DE", "de", u"Rechts"_qs, 2, "the German name from the table"},
    {"GermanHebrewName", "de_DE", "de", u"ימין"_qs, kFails, "a Hebrew name is no German one"},
    {"EnglishLocalizedName", "en_US", "en", u"Right"_qs, 2, "the English name from the table"},
    {"EnglishArabicName", "en_US", "en", u"يمين"_qs, kFails, "an Arabic name is no English one"},
};

// Rows print as their names in test listings.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class HBEnumValueTypeRightToLeft : public testing::TestWithParam<Row> {};

TEST_P(HBEnumValueTypeRightToLeft, ParsesOnlyTheNamesOfItsValues) {
  const Row& row = GetParam();
  SCOPED_TRACE(row.reason);
  const Ref<NSFormatter> formatter = alignmentFormatter(row.locale, row.language);
  ASSERT_TRUE(formatter.as<HBEnumFormatter>());
  Id value = number(99);
  QString description;
  const bool parsed = formatter->getObjectValueForStringErrorDescription(&value, row.text, &description);
  if (row.expected == kFails) {
    EXPECT_FALSE(parsed);
    EXPECT_TRUE(NS::isEqual(value, number(99))) << "a failed parse stores nothing";
    EXPECT_TRUE(description.startsWith(u"HBEnumFormatter error: Unknown enum value '"_qs + row.text + u"'"_qs))
        << description.toStdString();
    return;
  }
  EXPECT_TRUE(parsed) << description.toStdString();
  if (row.expected == kNoValue) {
    EXPECT_FALSE(value) << NS::description(value).toStdString();
  } else {
    EXPECT_TRUE(NS::isEqual(value, number(row.expected))) << NS::description(value).toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, HBEnumValueTypeRightToLeft, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Every value, nil included, shows as its right-to-left name, without added direction marks,
// and reads back from it; the import and export form stays with the stored names.
TEST(HBEnumValueTypeRightToLeftNames, ShowAndReadBack) {
  struct Language {
    const char* locale;
    const char* language;
    QString names[4];
    QString automatic;
  };
  const Language languages[] = {
      {"he_IL", "he", {u"שמאל"_qs, u"מרכז"_qs, u"ימין"_qs, u"מיושר לשני הצדדים"_qs}, u"אוטומטי"_qs},
      {"ar_EG", "ar", {u"يسار"_qs, u"وسط"_qs, u"يمين"_qs, u"ضبط"_qs}, u"تلقائي"_qs},
  };
  const Ref<HBEnumRightToLeftTestsAlignment> type =
      meta<HBEnumRightToLeftTestsAlignment>().valueType().as<HBEnumRightToLeftTestsAlignment>();
  for (const Language& language : languages) {
    SCOPED_TRACE(language.language);
    const Ref<NSFormatter> formatter = alignmentFormatter(language.locale, language.language);
    ASSERT_TRUE(formatter);
    for (int i = 0; i < 4; ++i) {
      const QString text = formatter->stringForObjectValue(number(i));
      EXPECT_EQ(text, language.names[i]);
      Id value;
      EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, text, nullptr));
      EXPECT_TRUE(NS::isEqual(value, number(i)));
      // Localised names are no stored names.
      Id stored = number(99);
      EXPECT_FALSE(type->valueForUnlocalizedNameContextObjectOptions(
          &stored, text, ProtoRef<HBValueTypeContext>(locality(language.locale, language.language)), nullptr, nullptr));
    }
    EXPECT_EQ(formatter->stringForObjectValue(nullptr), language.automatic);

    const Ref<NSFormatter> exported = alignmentFormatter(
        language.locale, language.language,
        NSDictionary::of({{Id(HBValueTypeFormatterForImportExportKey.string()), NSNumber::yes()}}));
    EXPECT_EQ(exported->stringForObjectValue(number(2)), u"right"_qs);
    Id value;
    EXPECT_TRUE(exported->getObjectValueForStringErrorDescription(&value, u"justified"_qs, nullptr));
    EXPECT_TRUE(NS::isEqual(value, number(3)));
  }
}

}  // namespace
