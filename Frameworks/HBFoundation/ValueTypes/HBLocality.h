// HBLocality: the locale and the language of texts of one user or document.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"

#include <QString>

#include <cstdint>

// Immutable after initialisation; any thread. The platform has no locale object yet, so the
// locale is held as its identifier ("en_US"). Only what the managed object layer uses is here:
// no currency symbol, calendar or leading-zero analysis yet.
class HBLocality : public NSObject, virtual public HBValueTypeContext {
  HB_OBJECT(HBLocality, NSObject)
public:
  // An empty locale identifier means the current locale ("en_US" when there is none); an empty
  // language means "en".
  Ref<HBLocality> initWithLocaleLanguage(const QString& localeIdentifier, const QString& language);
  Ref<HBLocality> init() { return initWithLocaleLanguage(QString(), QString()); }

  QString localeIdentifier() const { return localeIdentifier_; }
  QString language() const { return language_; }
  QString currencySymbol() const { return QString(); }  // none: the locale's own
  int32_t currencySymbolPosition() const { return 0; }
  bool ignoresTimeZone() const { return false; }
  // MARK: HBValueTypeContext
  // A locality is its own locality; it has no formatter cache.
  Ref<HBLocality> locality() override { return Ref<HBLocality>(this); }
  // The value type of the key as the class declares it; nil for a nil class.
  Ref<HBValueType> valueTypeForKeyOfClass(const QString& key, const NSClass* cls) override;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;

protected:
  HBLocality() = default;

private:
  QString localeIdentifier_;
  QString language_;
};
