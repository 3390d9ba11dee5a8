// HBBoolFormatter: texts and parsing of yes/no values in English, German and the non-localised
// language, the mixed state, and input that matches nothing.
#include "HBFoundation/ValueTypes/HBBoolFormatter.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Ref<HBBoolFormatter> formatter(const char* locale, const QString& language, bool yesNo, bool mixed) {
  const Ref<HBBoolFormatter> f = HBBoolFormatter::alloc()->init();
  f->setLocality(HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), language));
  f->setShowsYesAndNo(yesNo);
  f->setAllowsMixed(mixed);
  return f;
}

TEST(HBBoolFormatter, TextsFollowTheLanguage) {
  struct Row {
    const char* locale;
    QString language;
    const char *yes, *no, *trueText, *falseText, *mixed;
  };
  const Row rows[] = {
      {"en_US", u"en"_qs, "yes", "no", "true", "false", "mixed"},
      {"de_DE", u"de"_qs, "ja", "nein", "wahr", "falsch", "gemischt"},
      {"de_DE", HBLanguageNonLocalized, "yes", "no", "true", "false", "mixed"},  // the keys themselves
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language.toStdString());
    const Ref<HBBoolFormatter> yesNo = formatter(row.locale, row.language, true, true);
    const Ref<HBBoolFormatter> trueFalse = formatter(row.locale, row.language, false, false);
    EXPECT_EQ(yesNo->stringForObjectValue(NS::box(int64_t(1))), QString::fromUtf8(row.yes));
    EXPECT_EQ(yesNo->stringForObjectValue(NSNumber::no()), QString::fromUtf8(row.no));
    EXPECT_EQ(yesNo->stringForObjectValue(NS::box(int64_t(-1))), QString::fromUtf8(row.mixed));
    EXPECT_EQ(trueFalse->stringForObjectValue(NSNumber::yes()), QString::fromUtf8(row.trueText));
    EXPECT_EQ(trueFalse->stringForObjectValue(NSNumber::no()), QString::fromUtf8(row.falseText));
    EXPECT_EQ(trueFalse->stringForObjectValue(NS::box(int64_t(-1))), QString::fromUtf8(row.trueText));  // no mixed
    EXPECT_TRUE(yesNo->stringForObjectValue(nullptr).isNull());
    EXPECT_TRUE(yesNo->stringForObjectValue(Id(u"yes"_qs)).isNull());
  }
  EXPECT_EQ(formatter("en_US", HBLanguageNonLocalized, true, true)->mixedKey(), u"mixed"_qs);
  EXPECT_EQ(formatter("en_US", u"en"_qs, true, true)->mixedKey(), u"valueType.bool.mixed"_qs);
}

TEST(HBBoolFormatter, ParsingTakesBeginningsAndNeverFails) {
  struct Row {
    const char* name;
    const char* locale;
    QString language;
    bool mixed;
    const char* input;
    int result;  // 1 yes, 0 no, -1 mixed, 2 nil
  };
  const Row rows[] = {
      {"EnglishYes", "en_US", u"en"_qs, false, "Y", 1},
      {"EnglishTrueWithSpaces", "en_US", u"en"_qs, false, "  tr ", 1},
      {"EnglishNo", "en_US", u"en"_qs, false, "no", 0},
      {"EnglishFalse", "en_US", u"en"_qs, false, "FALSE", 0},
      {"One", "en_US", u"en"_qs, false, "1", 1},
      {"Zero", "de_DE", u"de"_qs, false, "0", 0},
      {"GermanJa", "de_DE", u"de"_qs, false, "Ja", 1},
      {"GermanWahr", "de_DE", u"de"_qs, false, "w", 1},
      {"GermanNein", "de_DE", u"de"_qs, false, "nei", 0},
      {"EnglishWordInGerman", "de_DE", u"de"_qs, false, "yes", 0},  // matches nothing: no
      {"MixedAllowed", "en_US", u"en"_qs, true, "mix", -1},
      {"MixedNotAllowed", "en_US", u"en"_qs, false, "mix", 0},
      {"GermanMixed", "de_DE", u"de"_qs, true, "gem", -1},
      {"NonLocalizedMixed", "de_DE", HBLanguageNonLocalized, true, "m", -1},
      {"Garbage", "en_US", u"en"_qs, true, "§$%", 0},
      {"TwoAsDigit", "en_US", u"en"_qs, false, "2", 0},
      {"OnlySpaces", "en_US", u"en"_qs, false, "   ", 2},
      {"Empty", "de_DE", u"de"_qs, false, "", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBBoolFormatter> f = formatter(row.locale, row.language, true, row.mixed);
    Id value = Id(u"untouched"_qs);
    QString description;
    EXPECT_TRUE(f->getObjectValueForStringErrorDescription(&value, QString::fromUtf8(row.input), &description));
    if (row.result == 2) {
      EXPECT_FALSE(value);
    } else {
      const Ref<NSNumber> number = value.as<NSNumber>();
      ASSERT_TRUE(number);
      EXPECT_EQ(number->longLongValue(), row.result);
    }
  }
}

}  // namespace
