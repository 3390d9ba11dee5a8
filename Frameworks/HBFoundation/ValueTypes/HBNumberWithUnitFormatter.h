// HBNumberWithUnitFormatter: a number scaled by a factor and followed by a unit ("2.54 cm").
#pragma once

#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"

#include <QString>

// Stored values are in one unit and shown in another: the text is the value times `factor`,
// a space and `unit`; a typed text loses every occurrence of the unit (and the spaces at its
// ends) and the number read is divided by the factor. A decimal formatter of the locale by
// default, with the empty unit and factor 1 (the text then ends in the space). The platform's
// stringFromNumber and numberFromString stay unscaled. Belongs to the thread that uses it.
class HBNumberWithUnitFormatter : public NSNumberFormatter {
  HB_OBJECT(HBNumberWithUnitFormatter, NSNumberFormatter)
public:
  Ref<HBNumberWithUnitFormatter> init();
  // Set-up after loading from an interface description: the same as init's.
  void awakeFromNib();

  void setUnitFactor(const QString& unit, double factor);
  QString unit() const { return unit_; }
  double factor() const { return factor_; }

  // The empty string for nil and for the empty string; for a number (or a numeric string)
  // its scaled text, " " and the unit; QString() for anything else.
  QString stringForObjectValue(const Id& value) override;
  // The parsed number divided by the factor, as a double; nil for the nil symbol. A factor of
  // 0 reads nothing back (every value showed as 0), so parsing then fails.
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;
  Id copyWithZone(void* zone) const override;  // with the unit and factor

protected:
  HBNumberWithUnitFormatter() = default;

private:
  void setup();

  QString unit_ = QStringLiteral("");
  double factor_ = 1;
};
