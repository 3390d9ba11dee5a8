// HBTimeValueType: the value type of times of day, given as seconds since midnight.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

class HBDateFormatter;

// Values are numbers of seconds since midnight, shown in the locale's short time style (no
// value shows as midnight) and read back as hour, minute and second; import and export use
// the ISO time form ("08:30:00"). The formatter is built on every request (no cache key).
// Immutable; any thread.
class HBTimeValueType : public HBValueType {
  HB_OBJECT(HBTimeValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSNumber

  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

  // The inner formatter of the display form: empty text allowed, lenient, short time and no
  // date in the locality's locale (nil: the current one), in GMT.
  static Ref<HBDateFormatter> timeOfDayDateFormatterForLocality(const Ref<HBLocality>& locality);

protected:
  HBTimeValueType() = default;
};
