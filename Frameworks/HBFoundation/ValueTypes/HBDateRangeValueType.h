// HBDateRangeValueType: the value type of date ranges, shown as two dates joined by an en dash.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Formats and parses through the date formatter of the date-time value type for the same
// context, options, object and key path, so a range reads like two dates of the same property.
// Immutable; any thread.
class HBDateRangeValueType : public HBValueType {
  HB_OBJECT(HBDateRangeValueType, HBValueType)
public:
  NSClass* valueClass() override;  // HBDateRange
  // " – " (space, en dash, space) between the two dates.
  static QString concatenationString();

  // A block formatter: start text, " – ", end text. Parsing: an empty text is no value (and
  // succeeds); otherwise exactly two parts around " – ", each a date, or it fails.
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  // (this class, the date-time value type's key) when that type gives a key; else nil.
  Id formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                     const Ref<NSDictionary>& options, const Id& object,
                                                     const QString& keyPath) override;

protected:
  HBDateRangeValueType() = default;
};
