// HBArrayValueType: the value type of arrays, optionally of one class of items.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are NSArrays; it names its value class and the class of the items, and has no
// formatter, presets or typical values. The shared instance (made with init) has no item
// class. Immutable once initialised; any thread.
class HBArrayValueType : public HBValueType {
  HB_OBJECT(HBArrayValueType, HBValueType)
public:
  // Passes everything but the item class to the base's initialiser.
  Ref<HBArrayValueType> initWithItemClassFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      NSClass* itemClass, const QString& fallbackKeyPath, int32_t valueCumulationMode,
      HBPresetValuesBlock presetValuesBlock, HBValueCompareBlock compareBlock);
  // No fallback key path, cumulation mode, presets or compare block.
  Ref<HBArrayValueType> initWithItemClass(NSClass* itemClass);

  NSClass* valueClass() override;  // NSArray
  // The class of the array's items; nil when not given.
  NSClass* itemClass() const { return itemClass_; }

protected:
  HBArrayValueType() = default;

private:
  NSClass* itemClass_ = nullptr;  // class objects are immortal
};
