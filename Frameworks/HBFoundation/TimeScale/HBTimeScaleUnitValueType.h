// HBTimeScaleUnitValueType: the value type whose values are the units of time-scale parameters.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/ValueTypes/HBEnumValueType.h"

// A closed list (a pop-up) of the units in the parameters' order, named by their titles and
// localised under "timescale." + title. Made by the parameters; immutable; any thread.
class HBTimeScaleUnitValueType : public HBEnumValueType {
  HB_OBJECT(HBTimeScaleUnitValueType, HBEnumValueType)
public:
  // No fallback key path, cumulation mode 0, no blocks; keeps a copy of the list.
  Ref<HBTimeScaleUnitValueType> initWithTimeScaleUnits(const Ref<NSArray>& units);

  Ref<NSArray> units() const { return _units; }

  NSClass* valueClass() override;  // HBTimeScaleUnit
  // HBPresetValuesModeExclusive with every unit.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;  // titles
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context) override;  // "timescale."

protected:
  HBTimeScaleUnitValueType() = default;

private:
  Ref<NSArray> _units;
  Ref<NSArray> titles_;  // the units' unlocalised titles, in order
};
