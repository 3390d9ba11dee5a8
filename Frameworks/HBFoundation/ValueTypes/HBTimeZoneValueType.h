// HBTimeZoneValueType: the value type of time zones, written and read by their names.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are NSTimeZone objects. Offers every zone the platform knows by name, in the
// platform's order, as a closed list. One form for display and for import and export: the
// zone's name ("Europe/Berlin"); reading a name never fails, and a name of no zone (or the
// empty text) gives no value. Formatters are made anew for every request. Immutable; any
// thread.
class HBTimeZoneValueType : public HBValueType {
  HB_OBJECT(HBTimeZoneValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSTimeZone
  // HBPresetValuesModeExclusive, also when no values are asked for.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBTimeZoneValueType() = default;
};
