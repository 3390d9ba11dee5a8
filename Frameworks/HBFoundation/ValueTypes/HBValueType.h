// HBValueType: the base of value types, which describe one kind of property value.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <functional>

class HBSerialDispatchQueue;
class NSClass;
class NSDictionary;
class NSFormatter;

// How the values of a group's members combine into the group's value; any value other than
// 1 to 3 cumulates nothing.
enum HBValueCumulationMode : int32_t {
  HBValueCumulationModeNone = 0,
  HBValueCumulationModeSum = 1,
  HBValueCumulationModeMinimum = 2,
  HBValueCumulationModeMaximum = 3,
};

// (context, object, options, out value group or nullptr) → preset-values mode.
using HBPresetValuesBlock = std::function<int32_t(const Id&, const Id&, const Ref<NSDictionary>&, Id*)>;
// (context, first value, second value) → ordering.
using HBValueCompareBlock = std::function<NSComparisonResult(const Id&, const Id&, const Id&)>;

// Immutable once initialised; any thread. Each value-type class has one shared instance
// (meta<T>().valueType()), made on first request under the class-level serial queue
// "HBValueType" and kept, associated with the class object, for the process.
// Formatters are not built yet: directFormatterForContextOptionsObjectKeyPath is the hook a
// type overrides to give one, and the base has none.
class HBValueType : public NSObject {
  HB_OBJECT(HBValueType, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // The shared instance of the receiving class, made with init on first request.
    Ref<HBValueType> valueType();
  };
  // The serial queue "HBValueType" shared by all value-type classes, made once.
  static Ref<HBSerialDispatchQueue> dispatchQueue();

  Ref<HBValueType> init();  // no key path, mode 0, no blocks
  // Copies the key path and both blocks.
  Ref<HBValueType> initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
      HBValueCompareBlock compareBlock);

  QString fallbackKeyPath() const { return fallbackKeyPath_; }
  int32_t valueCumulationMode() const { return valueCumulationMode_; }
  const HBPresetValuesBlock& presetValuesBlock() const { return presetValuesBlock_; }
  const HBValueCompareBlock& compareBlock() const { return compareBlock_; }

  // The class of the values described; the base answers the root class.
  virtual NSClass* valueClass();
  // The formatter for values of this type in the context, or nil when the type has none.
  Ref<NSFormatter> formatterForContextOptionsObjectKeyPath(const Id& context, const Ref<NSDictionary>& options,
                                                           const Id& object, const QString& keyPath);
  Ref<NSFormatter> formatterForContext(const Id& context);

protected:
  HBValueType() = default;
  // A new formatter; nil in the base (the type has no formatter).
  virtual Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const Id& context,
                                                                         const Ref<NSDictionary>& options,
                                                                         const Id& object, const QString& keyPath);

private:
  QString fallbackKeyPath_;
  int32_t valueCumulationMode_ = 0;
  HBPresetValuesBlock presetValuesBlock_;
  HBValueCompareBlock compareBlock_;
};
