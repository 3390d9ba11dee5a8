// HBLocality: what the initialisers fill in, equality and hash, and the leading zeros read from
// date patterns.
#include "HBFoundation/ValueTypes/HBLocality.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <string>

void PrintTo(const HBDateFormatLeadingZeros& zeros, std::ostream* os) {
  *os << "{" << zeros.month << ", " << zeros.day << ", " << zeros.hour << ", " << zeros.minute << ", "
      << zeros.second << "}";
}

namespace {

const QString kBundleFolder = QStringLiteral(HB_SOURCE_DIR "/Frameworks/HBFoundation/ValueTypes/Tests/Bundles/");

Ref<NSLocale> locale(const char* identifier) { return NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(identifier)); }

Ref<NSCalendar> gregorian(const char* zone) {
  const Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
  calendar->setLocale(locale("en_US"));
  calendar->setTimeZone(NSTimeZone::timeZoneWithName(QString::fromUtf8(zone)));
  return calendar;
}

Ref<HBLocality> full(const Ref<NSLocale>& locale, const QString& language, const QString& symbol, int32_t position,
                     const Ref<NSCalendar>& calendar, bool ignoresTimeZone = false) {
  return HBLocality::alloc()->initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendarIgnoresTimeZone(
      locale, language, symbol, position, calendar, ignoresTimeZone);
}

// Sets the user's languages as "-AppleLanguages (…)" on the command line would.
class PreferredLanguages {
public:
  explicit PreferredLanguages(const Ref<NSArray>& languages) {
    NSUserDefaults::standardUserDefaults()->setVolatileDomainForName(
        NSDictionary::of({{u"AppleLanguages"_qs, languages}}), NSArgumentDomain);
  }
  ~PreferredLanguages() {
    NSUserDefaults::standardUserDefaults()->setVolatileDomainForName(NSDictionary::dictionary(), NSArgumentDomain);
  }
};

TEST(HBLocality, InitGivesTheCurrentLocaleEnglishAndTheLocalesCalendar) {
  const Ref<HBLocality> locality = HBLocality::alloc()->init();
  ASSERT_TRUE(locality);
  EXPECT_EQ(locality->localeIdentifier(), NSLocale::currentLocale()->localeIdentifier());
  EXPECT_EQ(locality->language(), u"en"_qs);
  EXPECT_TRUE(locality->currencySymbol().isNull());
  EXPECT_EQ(locality->currencySymbolPosition(), 0);
  EXPECT_FALSE(locality->ignoresTimeZone());
  ASSERT_TRUE(locality->calendar());
  EXPECT_TRUE(locality->calendar()->isEqualToCalendar(NSLocale::currentLocale()->calendar()));
  EXPECT_EQ(locality->locality(), locality);
}

TEST(HBLocality, DesignatedInitialiserFillsGapsAndTrimsTheSymbol) {
  const Ref<NSCalendar> calendar = gregorian("Asia/Tokyo");
  const Ref<HBLocality> given = full(locale("de_DE"), u"de"_qs, u"  € \n"_qs, 3, calendar, true);
  EXPECT_EQ(given->localeIdentifier(), u"de_DE"_qs);
  EXPECT_EQ(given->language(), u"de"_qs);
  EXPECT_EQ(given->currencySymbol(), u"€"_qs);
  EXPECT_EQ(given->currencySymbolPosition(), 3);
  EXPECT_EQ(given->calendar(), calendar);  // held, not copied
  EXPECT_TRUE(given->ignoresTimeZone());

  const Ref<HBLocality> gaps = full(nullptr, u""_qs, QString(), 0, nullptr);
  EXPECT_EQ(gaps->localeIdentifier(), NSLocale::currentLocale()->localeIdentifier());
  EXPECT_EQ(gaps->language(), u"en"_qs);  // an empty language is English
  EXPECT_TRUE(gaps->currencySymbol().isNull());

  const Ref<HBLocality> byIdentifier = HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"fr_FR"_qs, u"fr"_qs);
  EXPECT_EQ(byIdentifier->localeIdentifier(), u"fr_FR"_qs);
  EXPECT_TRUE(byIdentifier->calendar()->isEqualToCalendar(locale("fr_FR")->calendar()));
  EXPECT_EQ(HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString(), u"fr"_qs)->localeIdentifier(),
            NSLocale::currentLocale()->localeIdentifier());
}

TEST(HBLocality, CopyIsTheSameObject) {
  const Ref<HBLocality> locality = HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"de_DE"_qs, u"de"_qs);
  EXPECT_EQ(locality->copy().get(), locality.get());
}

// One table for isEqual and hash, so they cannot disagree.
TEST(HBLocality, EqualityComparesAllButTheTimeZoneFlag) {
  const auto base = [] { return full(locale("de_DE"), u"de"_qs, u"€"_qs, 1, gregorian("Europe/Berlin")); };
  struct Row {
    const char* name;
    Ref<HBLocality> other;
    bool equal;
  };
  const Row rows[] = {
      {"SameSettings", base(), true},
      {"OnlyTimeZoneFlagDiffers", full(locale("de_DE"), u"de"_qs, u"€"_qs, 1, gregorian("Europe/Berlin"), true), true},
      {"SymbolTrimmedAlike", full(locale("de_DE"), u"de"_qs, u" € "_qs, 1, gregorian("Europe/Berlin")), true},
      {"OtherLocale", full(locale("de_AT"), u"de"_qs, u"€"_qs, 1, gregorian("Europe/Berlin")), false},
      {"OtherLanguage", full(locale("de_DE"), u"en"_qs, u"€"_qs, 1, gregorian("Europe/Berlin")), false},
      {"OtherSymbol", full(locale("de_DE"), u"de"_qs, u"EUR"_qs, 1, gregorian("Europe/Berlin")), false},
      {"NoSymbol", full(locale("de_DE"), u"de"_qs, QString(), 1, gregorian("Europe/Berlin")), false},
      {"OtherPosition", full(locale("de_DE"), u"de"_qs, u"€"_qs, 2, gregorian("Europe/Berlin")), false},
      {"OtherCalendarZone", full(locale("de_DE"), u"de"_qs, u"€"_qs, 1, gregorian("Asia/Tokyo")), false},
  };
  const Ref<HBLocality> reference = base();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(reference->isEqual(row.other.get()), row.equal);
    EXPECT_EQ(row.other->isEqual(reference.get()), row.equal);
    if (row.equal) {
      EXPECT_EQ(reference->hash(), row.other->hash());
    }
  }
  const Ref<HBLocality> noSymbol = full(locale("de_DE"), u"de"_qs, QString(), 0, gregorian("UTC"));
  EXPECT_TRUE(noSymbol->isEqual(full(locale("de_DE"), u"de"_qs, QString(), 0, gregorian("UTC")).get()));
  EXPECT_FALSE(reference->isEqual(nullptr));
  EXPECT_FALSE(reference->isEqual(locale("de_DE").get()));
}

TEST(HBLocality, DefaultLocalityForBundleTakesTheUsersFirstLocalisation) {
  const Ref<NSBundle> bundle = NSBundle::bundleWithPath(kBundleFolder + u"LocalizerTests"_qs);
  ASSERT_TRUE(bundle);
  {
    const PreferredLanguages languages(NSArray::of({u"fr-CH"_qs, u"de"_qs}));
    const Ref<HBLocality> locality = HBLocality::defaultLocalityForBundle(bundle);
    EXPECT_EQ(locality->language(), u"fr"_qs);
    EXPECT_EQ(locality->localeIdentifier(), NSLocale::currentLocale()->localeIdentifier());
  }
  {
    const PreferredLanguages languages(NSArray::of({u"it"_qs, u"de"_qs}));
    EXPECT_EQ(HBLocality::defaultLocalityForBundle(bundle)->language(), u"de"_qs);
  }
  // Without localisations there is nothing to choose: English.
  const Ref<NSBundle> empty = NSBundle::bundleWithPath(kBundleFolder + u"NoLocalizations"_qs);
  EXPECT_EQ(HBLocality::defaultLocalityForBundle(empty)->language(), u"en"_qs);
}

TEST(HBLocality, LeadingZeroIndexes) {
  const struct {
    char16_t letter;
    int32_t index;
  } rows[] = {{u'M', 0}, {u'd', 1}, {u'H', 2}, {u'K', 2}, {u'h', 2}, {u'k', 2}, {u'm', 3},
              {u's', 4}, {u'y', -1}, {u'L', -1}, {u'D', -1}, {u'S', -1}, {u'\'', -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(1, char(row.letter)));
    EXPECT_EQ(HBLocality::leadingZeroIndexForFormatChar(row.letter), row.index);
  }
}

TEST(HBLocality, PatternsAreScannedRunByRun) {
  struct Row {
    const char* name;
    const char* first;
    const char* second;  // scanned after the first into the same record; nullptr: none
    HBDateFormatLeadingZeros expected;
  };
  const Row rows[] = {
      {"TwoDigitFields", "dd.MM.yy HH:mm", nullptr, {1, 1, 1, 1, -2}},
      {"LongMonthIsNotJudged", "dd.MM.yy HH:mm", "d. MMMM y", {1, -1, 1, 1, -2}},
      {"RunEndsAtOpeningQuote", "HH'h'mm", nullptr, {-2, -2, 1, 1, -2}},
      {"QuotedLettersIgnored", "'dd MM' s", nullptr, {-2, -2, -2, -2, 0}},
      {"DoubledQuoteIsEmptyQuotedText", "h''mm", nullptr, {-2, -2, 0, 1, -2}},
      {"UnclosedQuoteLeavesLastRunUnjudged", "d 'M", nullptr, {-2, 0, -2, -2, -2}},
      {"RunEndingAtPatternEndIsJudged", "m:ss", nullptr, {-2, -2, -2, 0, 1}},
      {"MixedStaysMixed", "d dd", "dd", {-2, -1, -2, -2, -2}},
      {"Empty", "", nullptr, {-2, -2, -2, -2, -2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HBDateFormatLeadingZeros zeros;
    HBLocality::applyFormatStringToLeadingZeros(QString::fromUtf8(row.first), zeros);
    if (row.second) HBLocality::applyFormatStringToLeadingZeros(QString::fromUtf8(row.second), zeros);
    EXPECT_EQ(zeros, row.expected);
  }
}

TEST(HBLocality, LeadingZerosOfTheLocalesPatterns) {
  struct Row {
    const char* locale;
    HBDateFormatLeadingZeros expected;
  };
  const Row rows[] = {
      {"en_US", {0, 0, 0, 1, 1}},   // M/d/yy, h:mm a and longer forms
      {"de_DE", {1, -1, 1, 1, 1}},  // dd.MM.yy, HH:mm and d. MMMM y
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    const Ref<HBLocality> locality =
        HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(row.locale), u"en"_qs);
    EXPECT_EQ(locality->determineLeadingZerosFromLocale(), row.expected);
  }
}

TEST(HBLocality, LeadingZeroRecordIndexesCheckTheirRange) {
  HBDateFormatLeadingZeros zeros{0, 1, -1, 0, 1};
  EXPECT_EQ(zeros[2], -1);
  EXPECT_EQ(HB::Testing::raisedName([&] { (void)zeros[5]; }), NSInternalInconsistencyException.string());
}

}  // namespace
