// HBEnumFormatter: names in English, German and Arabic both ways, the fallback formatter,
// capitalisation, the non-localised language and texts that name no value.
#include "HBFoundation/ValueTypes/HBEnumFormatter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const QString kBundleFolder = QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/ValueTypes/Tests/Bundles/");
const QString kAlignmentPrefix = u"valueType.testAlignment."_qs;

Ref<NSBundle> testBundle() { return NSBundle::bundleWithPath(kBundleFolder + u"EnumFormatterTests"_qs); }

Ref<HBLocalizer> localizer(const char* language) {
  return meta<HBLocalizer>().localizerWithTablesBundleLanguage(NSArray::of({u"Enums"_qs}), testBundle(),
                                                               QString::fromUtf8(language));
}

Ref<HBLocalizer> nonLocalizedLocalizer() {
  return meta<HBLocalizer>().localizerWithTablesBundleLanguage(nullptr, testBundle(), u"de"_qs);
}

Id number(int64_t value) { return NSNumber::numberWithLongLong(value); }

// The alignments 0, 1, 2 with the name "automatic" for no value.
Ref<HBEnumFormatter> alignmentFormatter(const Ref<HBLocalizer>& localizer, const Ref<HBLocalizer>& fallback = nullptr) {
  return HBEnumFormatter::alloc()
      ->initWithLocalizerFallbackLocalizerValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizationKeyPrefix(
          localizer, fallback, NSArray::of({number(0), number(1), number(2)}),
          NSArray::of({u"left"_qs, u"center"_qs, u"right"_qs}), u"automatic"_qs, kAlignmentPrefix);
}

QString parseError(const Ref<HBEnumFormatter>& formatter, const QString& text) {
  Id value = number(99);
  QString description;
  EXPECT_FALSE(formatter->getObjectValueForStringErrorDescription(&value, text, &description));
  EXPECT_TRUE(NS::isEqual(value, number(99))) << "a failed parse must store nothing";
  return description;
}

TEST(HBEnumFormatter, LocalizedStringUsingPrefixTakesThePrefixedKeyThenTheBareName) {
  struct Row {
    const char* name;
    Ref<HBLocalizer> localizer;
    QString string, prefix, expected;
  };
  const Row rows[] = {
      {"NoLocalizerGivesTheString", nullptr, u"left"_qs, kAlignmentPrefix, u"left"_qs},
      {"PrefixedKeyFound", localizer("de"), u"left"_qs, kAlignmentPrefix, u"Links"_qs},
      {"PrefixedKeyMissingFallsBackToTheBareName", localizer("de"), u"justified"_qs, kAlignmentPrefix,
       u"Blocksatz"_qs},
      {"NoPrefixLooksUpTheBareName", localizer("en"), u"justified"_qs, QString(), u"Justified (bare)"_qs},
      {"UnknownEverywhereGivesTheName", localizer("en"), u"nowhere"_qs, kAlignmentPrefix, u"nowhere"_qs},
      {"EmptyStringSkipsThePrefix", localizer("en"), u""_qs, kAlignmentPrefix, u""_qs},
      // In the non-localised language a key is its own text: the prefix must not show.
      {"NonLocalizedIgnoresThePrefix", nonLocalizedLocalizer(), u"left"_qs, kAlignmentPrefix, u"left"_qs},
      {"RightToLeft", localizer("ar"), u"right"_qs, kAlignmentPrefix, u"يمين"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HBEnumFormatter::localizedStringUsingPrefixLocalizer(row.string, row.prefix, row.localizer), row.expected);
  }
}

// Every language: each value shows as its name, and its localised name, its unlocalised name
// and both nil-value names parse back.
TEST(HBEnumFormatter, NamesRoundTripInEachLanguage) {
  struct Row {
    const char* language;
    QString left, center, right, automatic;
  };
  const Row rows[] = {
      {"en", u"Left"_qs, u"Centered"_qs, u"Right"_qs, u"Automatic"_qs},
      {"de", u"Links"_qs, u"Zentriert"_qs, u"Rechts"_qs, u"Automatisch"_qs},
      {"ar", u"يسار"_qs, u"وسط"_qs, u"يمين"_qs, u"تلقائي"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    const Ref<HBEnumFormatter> formatter = alignmentFormatter(localizer(row.language));
    EXPECT_EQ(formatter->localizedNilValueName(), row.automatic);
    EXPECT_EQ(formatter->unlocalizedNilValueName(), u"automatic"_qs);
    const QString localized[] = {row.left, row.center, row.right};
    const QString unlocalized[] = {u"left"_qs, u"center"_qs, u"right"_qs};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(formatter->stringForObjectValue(number(i)), localized[i]);
      EXPECT_EQ(formatter->hb_unlocalizedNameForValue(number(i)), unlocalized[i]);
      for (const QString& text : {localized[i], unlocalized[i]}) {
        Id value;
        EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, text, nullptr)) << text.toStdString();
        EXPECT_TRUE(NS::isEqual(value, number(i))) << text.toStdString();
      }
    }
    EXPECT_EQ(formatter->stringForObjectValue(nullptr), row.automatic);
    EXPECT_EQ(formatter->hb_unlocalizedNameForValue(nullptr), u"automatic"_qs);
    for (const QString& text : {row.automatic, u"automatic"_qs, u""_qs}) {
      Id value = number(5);
      EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, text, nullptr)) << text.toStdString();
      EXPECT_FALSE(value) << text.toStdString();
    }
  }
}

// Names compare exactly: case, spaces, marks and other languages' names do not match.
TEST(HBEnumFormatter, TextsThatNameNoValueFailWithTheLocalizedNamesAsExamples) {
  struct Row {
    const char* name;
    const char* language;
    QString text;
  };
  const Row rows[] = {
      {"OtherCase", "en", u"LEFT"_qs},
      {"LeadingSpace", "en", u" Left"_qs},
      {"TrailingColon", "en", u"Left:"_qs},
      {"Digits", "en", u"1"_qs},
      {"OtherLanguagesName", "en", u"Links"_qs},
      {"GermanUnknown", "de", u"Mitte"_qs},
      {"GermanUmlautLookalike", "de", u"Zentríert"_qs},
      {"ArabicWithRightToLeftMark", "ar", u"\u200Fيسار"_qs},
      {"ArabicPrefixOfAName", "ar", u"يس"_qs},
      {"ArabicEnglishName", "ar", u"Left"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBEnumFormatter> formatter = alignmentFormatter(localizer(row.language));
    const QString expected = u"HBEnumFormatter error: Unknown enum value '"_qs + row.text +
                             u"'. Example values: "_qs + formatter->localizedNames()->componentsJoinedByString(u", "_qs);
    EXPECT_EQ(parseError(formatter, row.text), expected);
  }
  // Without a place for the description the answer is the same.
  Id value;
  EXPECT_FALSE(alignmentFormatter(localizer("en"))->getObjectValueForStringErrorDescription(&value, u"up"_qs, nullptr));
}

TEST(HBEnumFormatter, GermanFormatterWithEnglishFallbackReadsBothLanguages) {
  const Ref<HBEnumFormatter> formatter = alignmentFormatter(localizer("de"), localizer("en"));
  ASSERT_TRUE(formatter->fallbackFormatter());
  EXPECT_EQ(formatter->fallbackFormatter()->stringForObjectValue(number(1)), u"Centered"_qs);
  EXPECT_FALSE(formatter->fallbackFormatter()->fallbackFormatter());
  struct Row {
    QString text;
    Id expected;
  };
  const Row rows[] = {
      {u"Zentriert"_qs, number(1)}, {u"Centered"_qs, number(1)}, {u"Right"_qs, number(2)},
      {u"Automatic"_qs, nullptr},   {u"center"_qs, number(1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    Id value = number(99);
    EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, row.text, nullptr));
    EXPECT_TRUE(NS::isEqual(value, row.expected));
  }
  // The failure comes from the English fallback, whose examples are its own names; the
  // German formatter alone lists the German names.
  EXPECT_EQ(parseError(formatter, u"Mitte"_qs),
            u"HBEnumFormatter error: Unknown enum value 'Mitte'. Example values: Left, Centered, Right"_qs);
  EXPECT_EQ(parseError(alignmentFormatter(localizer("de")), u"Mitte"_qs),
            u"HBEnumFormatter error: Unknown enum value 'Mitte'. Example values: Links, Zentriert, Rechts"_qs);
}

TEST(HBEnumFormatter, TheSameLocalizerAsFallbackMakesNoFallbackFormatter) {
  const Ref<HBLocalizer> german = localizer("de");
  EXPECT_FALSE(alignmentFormatter(german, german)->fallbackFormatter());
}

TEST(HBEnumFormatter, NonLocalizedLanguageShowsTheBareNames) {
  const Ref<HBEnumFormatter> formatter = alignmentFormatter(nonLocalizedLocalizer());
  EXPECT_EQ(formatter->stringForObjectValue(number(2)), u"right"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(nullptr), u"automatic"_qs);
  Id value;
  EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, u"center"_qs, nullptr));
  EXPECT_TRUE(NS::isEqual(value, number(1)));
}

TEST(HBEnumFormatter, ValueOutsideTheListShowsItsDescriptionAndHasNoName) {
  const Ref<HBEnumFormatter> formatter = alignmentFormatter(localizer("en"));
  EXPECT_EQ(formatter->stringForObjectValue(number(7)), u"7"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(Id(u"left"_qs)), u"left"_qs);  // a string is not the number
  EXPECT_TRUE(formatter->hb_unlocalizedNameForValue(number(7)).isNull());
  // Numbers compare by value whatever their kind.
  EXPECT_EQ(formatter->stringForObjectValue(NSNumber::numberWithDouble(2.0)), u"Right"_qs);
}

// Whole numbers from 0 are looked up in a table, the others by hash: both must find values
// equal by number whatever their kind, and neither a value that is not there.
TEST(HBEnumFormatter, NumbersOfEveryKindAndSizeFindTheirNames) {
  const Ref<HBEnumFormatter> formatter =
      HBEnumFormatter::alloc()
          ->initWithValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizedNamesLocalizedNilValueNameFallbackFormatter(
              NSArray::of({number(-1), NSNumber::numberWithDouble(0.5), NSNumber::numberWithDouble(3), number(100),
                           number(2)}),
              NSArray::of({u"minus"_qs, u"half"_qs, u"three"_qs, u"hundred"_qs, u"two"_qs}), QString(),
              NSArray::of({u"Minus"_qs, u"Half"_qs, u"Three"_qs, u"Hundred"_qs, u"Two"_qs}), QString(), nullptr);
  struct Row {
    Id value;
    QString expected;
  };
  const Row rows[] = {
      {number(-1), u"Minus"_qs},
      {NSNumber::numberWithDouble(0.5), u"Half"_qs},
      {number(3), u"Three"_qs},
      {number(100), u"Hundred"_qs},
      {NSNumber::numberWithDouble(2), u"Two"_qs},
      {number(2), u"Two"_qs},
      {number(4), u"4"_qs},
      {NSNumber::numberWithDouble(2.5), u"2.5"_qs},
      {number(0), u"0"_qs},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(formatter->stringForObjectValue(row.value), row.expected) << NS::description(row.value).toStdString();
  }
}

TEST(HBEnumFormatter, CapitalizedNamesShowAndParseWithAnUpperCaseFirstLetter) {
  const Ref<HBEnumFormatter> formatter =
      HBEnumFormatter::alloc()
          ->initWithLocalizerFallbackLocalizerValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizationKeyPrefix(
              localizer("de"), localizer("en"), NSArray::of({u"inProgress"_qs, u"done"_qs}),
              NSArray::of({u"inProgress"_qs, u"done"_qs}), QString(), u"valueType.testState."_qs);
  formatter->setCapitalizesFirstCharacter(true);
  EXPECT_EQ(formatter->stringForObjectValue(Id(u"inProgress"_qs)), u"In Arbeit"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(Id(u"done"_qs)), u"Erledigt"_qs);
  struct Row {
    QString text;
    const char* expected;
  };
  const Row rows[] = {
      {u"In Arbeit"_qs, "inProgress"}, {u"in Arbeit"_qs, "inProgress"}, {u"Erledigt"_qs, "done"},
      {u"InProgress"_qs, "inProgress"},  // the unlocalised name, capitalised
      {u"Done"_qs, "done"},              // the unlocalised name, capitalised
      {u"In progress"_qs, "inProgress"}, // the English fallback's name, its first letter lowered
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    Id value;
    EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, row.text, nullptr));
    EXPECT_TRUE(NS::isEqual(value, Id(QString::fromUtf8(row.expected))));
  }
  // Only the first letter is lowered.
  EXPECT_FALSE(formatter->getObjectValueForStringErrorDescription(nullptr, u"IN ARBEIT"_qs, nullptr));
}

TEST(HBEnumFormatter, NoNilValueNameMeansTheEmptyString) {
  const Ref<HBEnumFormatter> formatter =
      HBEnumFormatter::alloc()
          ->initWithValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizedNamesLocalizedNilValueNameFallbackFormatter(
              NSArray::of({number(1)}), NSArray::of({u"one"_qs}), QString(), NSArray::of({u"Eins"_qs}), QString(),
              nullptr);
  EXPECT_EQ(formatter->stringForObjectValue(nullptr), u""_qs);
  EXPECT_FALSE(formatter->stringForObjectValue(nullptr).isNull());
  EXPECT_EQ(formatter->hb_unlocalizedNameForValue(nullptr), u""_qs);
  EXPECT_EQ(parseError(formatter, u"zwei"_qs), u"HBEnumFormatter error: Unknown enum value 'zwei'. Example values: Eins"_qs);
}

TEST(HBEnumFormatter, RepeatedValueShowsItsFirstName) {
  const Ref<HBEnumFormatter> formatter =
      HBEnumFormatter::alloc()
          ->initWithValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizedNamesLocalizedNilValueNameFallbackFormatter(
              NSArray::of({number(1), number(1)}), NSArray::of({u"one"_qs, u"uno"_qs}), QString(),
              NSArray::of({u"One"_qs, u"Uno"_qs}), QString(), nullptr);
  EXPECT_EQ(formatter->stringForObjectValue(number(1)), u"One"_qs);
  EXPECT_EQ(formatter->hb_unlocalizedNameForValue(number(1)), u"one"_qs);
  Id value;
  EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&value, u"Uno"_qs, nullptr));
  EXPECT_TRUE(NS::isEqual(value, number(1)));
}

TEST(HBEnumFormatter, ArraysOfDifferentCountsAreAProgrammingError) {
  EXPECT_EQ(HB::Testing::raisedName([] {
              HBEnumFormatter::alloc()
                  ->initWithValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizedNamesLocalizedNilValueNameFallbackFormatter(
                      NSArray::of({number(1), number(2)}), NSArray::of({u"one"_qs}), QString(),
                      NSArray::of({u"One"_qs}), QString(), nullptr);
            }),
            NSInternalInconsistencyException.string());
}

// Reading the texts it writes takes a shortcut past lowering the first letter; the result
// must be the one lowering gives, for names stored either way.
TEST(HBEnumFormatter, CapitalizingFormatterReadsTextsAsLoweringTheFirstLetterWould) {
  const Ref<HBEnumFormatter> formatter =
      HBEnumFormatter::alloc()
          ->initWithValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizedNamesLocalizedNilValueNameFallbackFormatter(
              NSArray::of({number(3), number(4), number(5)}), NSArray::of({u"days"_qs, u"weeks"_qs, u"none"_qs}),
              QString(), NSArray::of({u"tage"_qs, u"Wochen"_qs, u"keine"_qs}), u"keine"_qs, nullptr);
  formatter->setCapitalizesFirstCharacter(true);
  struct Row {
    QString text;
    std::optional<int64_t> expected;  // nullopt: nil, when parsed
    bool isParsed;
    const char* reason;
  };
  const Row rows[] = {
      {u"Tage"_qs, 3, true, "the text the formatter writes"},
      {u"tage"_qs, 3, true, "as stored"},
      {u"Keine"_qs, std::nullopt, true, "the nil-value name wins over the name of a value"},
      {u"Wochen"_qs, std::nullopt, false, "stored capitalised: lowering gives wochen, which names nothing"},
      {u"TAGE"_qs, std::nullopt, false, "only the first letter is lowered"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    Id value = Id(u"unset"_qs);
    EXPECT_EQ(formatter->getObjectValueForStringErrorDescription(&value, row.text, nullptr), row.isParsed);
    if (!row.isParsed) continue;
    EXPECT_TRUE(NS::isEqual(value, row.expected ? number(*row.expected) : Id()));
  }
}

}  // namespace
