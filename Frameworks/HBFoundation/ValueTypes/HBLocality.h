// HBLocality: the locale, language, currency symbol, calendar and time-zone flag of one user
// or document, and the leading-zero analysis of its date patterns.
#pragma once

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class NSBundle;

// Whether a locale writes month, day, hour, minute and second (in this order, the indexes of
// HBLocality::leadingZeroIndexForFormatChar) with a leading zero: each entry is -2 (not
// seen), 0 (one digit), 1 (two digits) or -1 (both ways). A new record has not seen anything.
struct HBDateFormatLeadingZeros {
  int32_t month = -2;
  int32_t day = -2;
  int32_t hour = -2;
  int32_t minute = -2;
  int32_t second = -2;

  // index 0 … 4; asserts on any other.
  int32_t& operator[](size_t index);
  int32_t operator[](size_t index) const { return const_cast<HBDateFormatLeadingZeros&>(*this)[index]; }
  friend bool operator==(const HBDateFormatLeadingZeros&, const HBDateFormatLeadingZeros&) = default;
};

// Immutable after initialisation, so any thread may read a shared one and copy() answers the
// receiver. Also the simplest value-type context: its own locality, and the value types the
// classes declare. The calendar is held as given (not copied); callers must not change it.
class HBLocality : public NSObject, virtual public HBValueTypeContext, virtual public NSCopying {
  HB_OBJECT(HBLocality, NSObject)
public:
  // The current locale and, as language, the first of the bundle's localisations in the
  // user's order of preferred languages ("en" when the bundle has none).
  static Ref<HBLocality> defaultLocalityForBundle(const Ref<NSBundle>& bundle);

  // The designated initialiser. locale nil: the current locale ("en_US" when there is none);
  // language null or empty: "en"; the symbol is kept without spaces at its ends, null means
  // the locale's own; position as HBUnitPositionValueType (0 after, 1 before, 2 after with a
  // space, 3 before with a space); calendar nil: the locale's.
  Ref<HBLocality> initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendarIgnoresTimeZone(
      const Ref<NSLocale>& locale, const QString& language, const QString& currencySymbol,
      int32_t currencySymbolPosition, const Ref<NSCalendar>& calendar, bool ignoresTimeZone);
  Ref<HBLocality> initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendar(
      const Ref<NSLocale>& locale, const QString& language, const QString& currencySymbol,
      int32_t currencySymbolPosition, const Ref<NSCalendar>& calendar);
  // No currency symbol, position 0, the locale's calendar.
  Ref<HBLocality> initWithLocaleLanguage(const Ref<NSLocale>& locale, const QString& language);
  // As initWithLocaleLanguage with a locale of the identifier; a null or empty identifier
  // means the current locale.
  Ref<HBLocality> initWithLocaleIdentifierLanguage(const QString& localeIdentifier, const QString& language);
  // The current locale, "en", no currency symbol, position 0, the locale's calendar.
  Ref<HBLocality> init();

  Ref<NSLocale> locale() const { return locale_; }
  QString localeIdentifier() const;  // the locale's, for callers that need only the name
  QString language() const { return language_; }
  QString currencySymbol() const { return currencySymbol_; }  // null: the locale's own
  int32_t currencySymbolPosition() const { return currencySymbolPosition_; }
  Ref<NSCalendar> calendar() const { return calendar_; }
  bool ignoresTimeZone() const { return ignoresTimeZone_; }

  // Reads the locale's (short, short), (medium, medium), (long, long) and (full, full)
  // date-time patterns into a new record through a date formatter given this locality. Builds
  // its own formatter on each call.
  HBDateFormatLeadingZeros determineLeadingZerosFromLocale() const;
  // Judges every run of one or two letters outside quoted text: an entry not seen takes 0 or
  // 1 by the run's length, one that held the other value becomes -1. Longer runs (names) and
  // a last run left inside open quotes are not judged.
  static void applyFormatStringToLeadingZeros(const QString& pattern, HBDateFormatLeadingZeros& zeros);
  // M 0, d 1, H K h k 2, m 3, s 4; -1 for any other character.
  static int32_t leadingZeroIndexForFormatChar(char16_t formatChar);

  // MARK: HBValueTypeContext
  // A locality is its own locality; it has no formatter cache.
  Ref<HBLocality> locality() override { return Ref<HBLocality>(this); }
  // The value type of the key as the class declares it; nil for a nil class.
  Ref<HBValueType> valueTypeForKeyOfClass(const QString& key, const NSClass* cls) override;

  // Equal locale identifier, calendar (isEqualToCalendar), language, currency symbol (two
  // absent ones are equal) and position; ignoresTimeZone does not count.
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBLocality*>(this)); }

protected:
  HBLocality() = default;

private:
  Ref<NSLocale> locale_;    // never nil once initialised
  QString language_;        // never empty once initialised
  QString currencySymbol_;  // trimmed; null: the locale's own
  int32_t currencySymbolPosition_ = 0;
  Ref<NSCalendar> calendar_;  // never nil once initialised
  bool ignoresTimeZone_ = false;
};
