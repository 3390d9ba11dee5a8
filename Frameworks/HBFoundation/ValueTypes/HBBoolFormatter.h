// HBBoolFormatter: the texts of yes/no values in the locality's language.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include <QString>

class HBLocality;
class NSBundle;

// Writes "yes"/"no" (showsYesAndNo) or "true"/"false", translated by the string tables of the
// formatter class's bundle; with allowsMixed the number -1 is "mixed" (a selection holding
// both). Parsing takes any beginning of those texts, lower-case, and never fails: what it does
// not recognise is no. In the non-localised language the texts are the keys themselves.
// Belongs to the thread that uses it.
class HBBoolFormatter : public NSFormatter {
  HB_OBJECT(HBBoolFormatter, NSFormatter)
public:
  Ref<HBBoolFormatter> init();  // the bundle of the receiver's class; no locality

  bool localizes();  // the locality's language is not HBLanguageNonLocalized
  QString mixedKey();  // "valueType.bool.mixed", or "mixed" when not localising
  // The key's text in the locality's language (without one, the bundle's first preferred
  // localisation); the key is its own default.
  QString localizedString(const QString& key);

  QString stringForObjectValue(const Id& value) override;  // QString() for nil or a non-number
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;

  Ref<HBLocality> locality() const;
  void setLocality(const Ref<HBLocality>& locality);
  bool allowsMixed() const { return allowsMixed_; }
  void setAllowsMixed(bool allowsMixed) { allowsMixed_ = allowsMixed; }
  bool showsYesAndNo() const { return showsYesAndNo_; }
  void setShowsYesAndNo(bool showsYesAndNo) { showsYesAndNo_ = showsYesAndNo; }

protected:
  HBBoolFormatter();
  ~HBBoolFormatter() override;

private:
  Ref<NSBundle> bundle_;
  Ref<HBLocality> locality_;
  bool allowsMixed_ = false;
  bool showsYesAndNo_ = false;
};
