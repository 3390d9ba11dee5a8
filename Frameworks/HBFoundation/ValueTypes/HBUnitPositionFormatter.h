// HBUnitPositionFormatter: sample texts of the four places of a unit next to an amount.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include <QString>

// Values 0 to 3 (HBLocality.currencySymbolPosition): after the amount, before it, after it
// with a space, before it with a space, shown with the digit 1 and the unit. Only displays:
// parsing always fails. Belongs to the thread that uses it.
class HBUnitPositionFormatter : public NSFormatter {
  HB_OBJECT(HBUnitPositionFormatter, NSFormatter)
public:
  Ref<HBUnitPositionFormatter> init();

  // "1%@", "%@1", "1 %@", "%@ 1" with the unit (the empty string without one); QString()
  // for any other value, a negative one included.
  QString stringForObjectValue(const Id& value) override;
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;

  QString unit() const { return unit_; }
  void setUnit(const QString& unit) { unit_ = unit; }

protected:
  HBUnitPositionFormatter() = default;

private:
  QString unit_;
};
