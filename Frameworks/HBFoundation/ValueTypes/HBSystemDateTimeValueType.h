// HBSystemDateTimeValueType: dates of the machine (file times, log times), shown in its time zone.
#pragma once

#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"

// Formats and parses like its base, but in the locality's locale, language and currency with
// the system calendar (Gregorian in the machine's time zone), where document dates show in the
// document's calendar. Immutable; any thread.
class HBSystemDateTimeValueType : public HBDateTimeValueType {
  HB_OBJECT(HBSystemDateTimeValueType, HBDateTimeValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

  // The context's locality with the system calendar and time zones not ignored; a default
  // locality with the system calendar without one.
  static Ref<HBLocality> systemLocalityForContext(const ProtoRef<HBValueTypeContext>& context);

protected:
  HBSystemDateTimeValueType() = default;
};
