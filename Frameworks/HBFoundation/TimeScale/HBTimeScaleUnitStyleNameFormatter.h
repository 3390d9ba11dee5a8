// HBTimeScaleUnitStyleNameFormatter: names a time-scale unit style by rendering a sample date.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"

#include <QString>


// Menus name a style by what it shows: the style's description format applied to
// descriptionDate (the start of the time scale). Belongs to its owner's thread; it changes the
// date formatter's format on every call.
class HBTimeScaleUnitStyleNameFormatter : public NSFormatter {
  HB_OBJECT(HBTimeScaleUnitStyleNameFormatter, NSFormatter)
public:
  Ref<HBTimeScaleUnitStyleNameFormatter> initWithDateFormatter(const Ref<HBDateDisplayFormatter>& dateFormatter);

  Ref<HBDateDisplayFormatter> dateFormatter() const { return dateFormatter_; }
  Ref<NSDate> descriptionDate() const { return descriptionDate_; }
  void setDescriptionDate(const Ref<NSDate>& date) { descriptionDate_ = date; }  // dates are immutable

  // The name of an HBTimeScaleUnitStyle; QString() for anything else.
  QString stringForObjectValue(const Id& value) override;

protected:
  HBTimeScaleUnitStyleNameFormatter() = default;

private:
  Ref<HBDateDisplayFormatter> dateFormatter_;
  Ref<NSDate> descriptionDate_;
};
