// HBTimeZoneValueType: the known zones as presets and the formatter of zone names.
#include "HBFoundation/ValueTypes/HBTimeZoneValueType.h"

#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBTimeZoneValueType, HBValueType) {}

NSClass* HBTimeZoneValueType::valueClass() { return NSTimeZone::classObject(); }

HBPresetValuesMode HBTimeZoneValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  if (!values) return HBPresetValuesModeExclusive;
  const Ref<NSArray> names = NSTimeZone::knownTimeZoneNames();
  std::vector<Id> zones;
  zones.reserve(names->count());
  for (const Id& name : *names) {
    // Every known name makes a zone; the check only keeps a nil out of the array.
    if (Ref<NSTimeZone> zone = NSTimeZone::timeZoneWithName(Boxing<QString>::unbox(name))) zones.push_back(zone);
  }
  *values = HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(zones)));
  return HBPresetValuesModeExclusive;
}

Ref<NSFormatter> HBTimeZoneValueType::directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                                  const Ref<NSDictionary>&, const Id&,
                                                                                  const QString&) {
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  formatter->setToStringBlock([](HBBlockFormatter*, const Id& value) {
    const Ref<NSTimeZone> zone = value.as<NSTimeZone>();
    return zone ? zone->name() : QString();
  });
  formatter->setToObjectValueBlock([](HBBlockFormatter*, Id* value, const QString& string, QString*) {
    if (value) *value = string.isEmpty() ? nullptr : NSTimeZone::timeZoneWithName(string);
    return true;
  });
  return formatter;
}
