// HBLanguageValueType: language names in several languages (one right to left), reading
// names in any case, refusing unknown names, the user's language without a context, and the
// code itself for import and export.
#include "HBFoundation/ValueTypes/HBLanguageValueType.h"

#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

// An application localised in English, German, French and Hebrew; the test program's own
// bundle has no localisations.
class HBLanguageValueTypeTestsApplication : public HBLanguageValueType {
  HB_OBJECT(HBLanguageValueTypeTestsApplication, HBLanguageValueType)
protected:
  HBLanguageValueTypeTestsApplication() = default;
  Ref<NSArray> offeredLocalizations() override { return NSArray::of({u"en"_qs, u"de"_qs, u"fr"_qs, u"he"_qs}); }
};
HB_IMPLEMENT_CLASS(HBLanguageValueTypeTestsApplication, HBLanguageValueType) {}

namespace {

Ref<HBLanguageValueType> languageType() {
  return meta<HBLanguageValueTypeTestsApplication>().valueType().as<HBLanguageValueType>();
}

ProtoRef<HBValueTypeContext> locality(const char* locale, const char* language) {
  return ProtoRef<HBValueTypeContext>(
      HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), QString::fromUtf8(language)));
}

// Sets the user's languages as "-AppleLanguages (…)" on the command line would.
class PreferredLanguages {
public:
  explicit PreferredLanguages(const QString& language) {
    NSUserDefaults::standardUserDefaults()->setVolatileDomainForName(
        NSDictionary::of({{u"AppleLanguages"_qs, NSArray::of({Id(language)})}}), NSArgumentDomain);
  }
  ~PreferredLanguages() {
    NSUserDefaults::standardUserDefaults()->setVolatileDomainForName(NSDictionary::dictionary(), NSArgumentDomain);
  }
};

TEST(HBLanguageValueType, NamesLanguagesInTheLocaleOfTheContext) {
  struct Row {
    const char* name;
    const char* locale;
    const char* german;  // the name of "de"
    const char* french;  // the name of "fr"
  };
  const Row rows[] = {
      {"English", "en_US", "German", "French"},
      {"German", "de_DE", "Deutsch", "Französisch"},
      {"FrenchGetsACapital", "fr_FR", "Allemand", "Français"},
      {"Hebrew", "he_IL", "גרמנית", "צרפתית"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The locale decides, not the language of the texts.
    const Ref<NSFormatter> formatter = languageType()->formatterForContext(locality(row.locale, "en"));
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->stringForObjectValue(Id(u"de"_qs)).toStdString(), row.german);
    EXPECT_EQ(formatter->stringForObjectValue(Id(u"fr"_qs)).toStdString(), row.french);
    EXPECT_TRUE(formatter->stringForObjectValue(nullptr).isEmpty());
  }
}

TEST(HBLanguageValueType, ReadsNamesOfTheApplicationsLanguagesInAnyCase) {
  struct Row {
    const char* name;
    const char* locale;
    const char* text;
    const char* code;  // nullptr: refused
  };
  const Row rows[] = {
      {"English", "en_US", "German", "de"},
      {"EnglishCapitals", "en_US", "GERMAN", "de"},
      {"EnglishLowerCase", "en_US", "french", "fr"},
      {"German", "de_DE", "deutsch", "de"},
      {"GermanUmlautInCapitals", "de_DE", "FRANZÖSISCH", "fr"},
      {"Hebrew", "he_IL", "עברית", "he"},
      {"HebrewNameOfGerman", "he_IL", "גרמנית", "de"},
      {"EnglishNameInGerman", "de_DE", "German", nullptr},
      {"NotALocalisation", "en_US", "Spanish", nullptr},
      {"Code", "en_US", "de", nullptr},
      {"Nonsense", "en_US", "Klingonish", nullptr},
      {"Empty", "en_US", "", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> formatter = languageType()->formatterForContext(locality(row.locale, "en"));
    Id value;
    Ref<NSError> error;
    const bool read = formatter->getObjectValueForStringError(&value, QString::fromUtf8(row.text), &error);
    if (!row.code) {
      EXPECT_FALSE(read);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), NSFormattingError);
      continue;
    }
    ASSERT_TRUE(read) << NS::description(error).toStdString();
    EXPECT_TRUE(NS::isEqual(value, Id(QString::fromUtf8(row.code))));
  }
}

TEST(HBLanguageValueType, WithoutAContextNamesInTheUsersFirstLanguage) {
  const PreferredLanguages german(u"de-CH"_qs);
  const Ref<NSFormatter> formatter = languageType()->formatterForContext(nullptr);
  EXPECT_EQ(formatter->stringForObjectValue(Id(u"en"_qs)), u"Englisch"_qs);
}

TEST(HBLanguageValueType, ImportAndExportUseTheCodeItself) {
  const Ref<NSFormatter> formatter = languageType()->formatterForContextOptionsObjectKeyPath(
      locality("de_DE", "de"), NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}}),
      nullptr, QString());
  EXPECT_EQ(formatter->stringForObjectValue(Id(u"de"_qs)), u"de"_qs);
  for (const char* code : {"de", "xx", "Deutsch"}) {  // always read, offered or not
    SCOPED_TRACE(code);
    Id value;
    ASSERT_TRUE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(code), nullptr));
    EXPECT_TRUE(NS::isEqual(value, Id(QString::fromUtf8(code))));
  }
  Id value = Id(u"de"_qs);
  EXPECT_TRUE(formatter->getObjectValueForStringError(&value, u""_qs, nullptr));
  EXPECT_FALSE(value);
}

TEST(HBLanguageValueType, OffersTheLocalisationsInTheBundlesOrder) {
  EXPECT_EQ(languageType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
            HBPresetValuesModeExclusive);
  Ref<HBValueGroup> values;
  languageType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values);
  ASSERT_TRUE(values);
  EXPECT_TRUE(NS::isEqual(values->deepValues(), NSArray::of({u"en"_qs, u"de"_qs, u"fr"_qs, u"he"_qs})));
  EXPECT_TRUE(NS::isEqual(HBLanguageValueType::localizations(), NSBundle::mainBundle()->localizations()));
  EXPECT_EQ(languageType()->valueClass(), NSString::classObject());
}

}  // namespace
