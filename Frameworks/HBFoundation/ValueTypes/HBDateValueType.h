// HBDateValueType: the value type of calendar days, dates shown without a time of day.
#pragma once

#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"

// An HBDateFormatter with the date style of the option "dateFormat" and no time (import and
// export: an ISO date). Parsing makes plain dates whatever the value class of a subclass.
// Immutable; any thread.
class HBDateValueType : public HBDateTimeValueType {
  HB_OBJECT(HBDateValueType, HBDateTimeValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBDateValueType() = default;
};
