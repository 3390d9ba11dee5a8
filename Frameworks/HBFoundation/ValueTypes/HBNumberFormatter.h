// HBNumberFormatter: the number formatter of the numeric value types.
#pragma once

#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"

#include <QString>

// The platform's number formatter with two differences that fields need: no value shows as
// the nil symbol (nothing while it is empty) and that symbol reads back as no value; and in
// the lenient percent style a typed percentage may leave out its spaces and its percent
// sign ("12,5", "12 ,5 %" and "12,5%" all read as 12.5 percent in German). Belongs to the
// thread that uses it.
class HBNumberFormatter : public NSNumberFormatter {
  HB_OBJECT(HBNumberFormatter, NSNumberFormatter)
public:
  Ref<HBNumberFormatter> init() { return super::init() ? this : nullptr; }

  // The nil symbol for nil when it is not empty, else QString(); the platform's text otherwise.
  QString stringForObjectValue(const Id& value) override;
  // A null string or the nil symbol: no value, with success. Lenient percent style: every
  // space removed and the percent sign added when missing, then the platform parses; a range
  // that fails then ends at its start, since positions in the changed text mean nothing in
  // the caller's.
  bool getObjectValueForStringRangeError(Id* value, const QString& string, NSRange* range,
                                         Ref<NSError>* error) override;
  Id copyWithZone(void* zone) const override;  // an HBNumberFormatter with the same settings

protected:
  HBNumberFormatter() = default;
};
