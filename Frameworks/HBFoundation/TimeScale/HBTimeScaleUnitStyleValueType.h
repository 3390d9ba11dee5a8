// HBTimeScaleUnitStyleValueType: the value type of a time-scale tier's label style.
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

class NSArray;

// The object of each call is a time-scale tier. The value type reads the tier by key-value
// coding: "unit" (HBTimeScaleUnit), "style" (HBTimeScaleUnitStyle) and the tier's time
// scale's "timeScale.startDate" and "timeScale.endDate"; any object answering those keys works.
// Styles are offered as a pop-up named by rendering each style for the time scale's range, so
// two styles that look the same there are offered once. Immutable; any thread, but the
// formatters it makes belong to their caller's thread.
class HBTimeScaleUnitStyleValueType : public HBEnumValueType {
  HB_OBJECT(HBTimeScaleUnitStyleValueType, HBEnumValueType)
public:
  Ref<HBTimeScaleUnitStyleValueType> init();

  NSClass* valueClass() override;  // HBTimeScaleUnitStyle
  // HBPresetValuesModeExclusive with the uniqued styles of the tier's unit.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& tier, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  // The styles in order, without those whose name for the tier repeats an earlier kept one;
  // the tier's own style is always kept.
  Ref<NSArray> stylesByUniquingStylesForContextTier(const Ref<NSArray>& styles,
                                                    const ProtoRef<HBValueTypeContext>& context, const Id& tier);
  // An HBTimeScaleUnitStyleNameFormatter over a date-display formatter of the context's
  // locality, localised by this type's bundle in the locality's language under "timescale.".
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& tier,
                                                                 const QString& keyPath) override;
  // Renders for the tier's time scale: description date and start date at its start, end
  // date at its end.
  void configureFormatterForObjectKeyPath(const Ref<NSFormatter>& formatter, const Id& tier,
                                          const QString& keyPath) override;

protected:
  HBTimeScaleUnitStyleValueType() = default;
};
