// HBValueType: the base of value types, which describe one kind of property value.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class HBHelp;
class HBLocalizer;
class HBSerialDispatchQueue;
class HBValueGroup;
class NSArray;
class NSBundle;
class NSClass;
class NSDictionary;
class NSError;
class NSFormatter;

// How the values of a group's members combine into the group's value; any value other than
// 1 to 3 cumulates nothing.
enum HBValueCumulationMode : int32_t {
  HBValueCumulationModeNone = 0,
  HBValueCumulationModeSum = 1,
  HBValueCumulationModeMinimum = 2,
  HBValueCumulationModeMaximum = 3,
};

// Which preset values a property offers; 0 means none. Bits 1 and 2 are not set together.
enum HBPresetValuesMode : int32_t {
  HBPresetValuesModeSuggestions = 1,  // a combo box: presets, other values allowed
  HBPresetValuesModeExclusive = 2,    // a pop-up: presets only
  HBPresetValuesModeIncludesNil = 4,  // the absent value as one more choice, first
  HBPresetValuesModeMultiple = 8,     // several presets at once
};
HB_OPTIONS_OPERATORS(HBPresetValuesMode)

// Option keys of every formatting operation (numbers used as booleans unless said otherwise).
// Import and export: the non-localised language and the machine-readable form.
HB_STRING_CONSTANT(HBValueTypeFormatterForImportExportKey, "HBValueTypeFormatterForImportExport");
// The items of a menu or pop-up button.
HB_STRING_CONSTANT(HBValueTypeFormatterForMenuKey, "HBValueTypeFormatterForMenu");
// Its value is a reference value; types with units choose a compatible unit by it.
HB_STRING_CONSTANT(HBValueTypeCompatibleReferenceValue, "HBValueTypeCompatibleReferenceValue");

// (context, object, options, out value group or nullptr) → preset-values mode. Given no
// out-reference, the block only answers the mode; given one, it stores a frozen group.
using HBPresetValuesBlock = std::function<HBPresetValuesMode(const ProtoRef<HBValueTypeContext>& context,
                                                             const Id& object, const Ref<NSDictionary>& options,
                                                             Ref<HBValueGroup>* values)>;
// (context, first value, second value) → ordering.
using HBValueCompareBlock =
    std::function<NSComparisonResult(const ProtoRef<HBValueTypeContext>& context, const Id& first, const Id& second)>;
// The nice-tick generator of numeric scales, (minimum, maximum, desired count, algorithm,
// block of (tick, stop)); HBScaleTicks installs it with setNiceTicksGenerator.
using HBNiceTicksGenerator =
    std::function<void(double minimum, double maximum, uint32_t desiredCount, uint32_t algorithm,
                       HB::FunctionRef<void(double tick, bool& stop)> block)>;

// Describes one kind of property value and answers, for a context, how such values are
// formatted and parsed, which presets are offered, how two values compare, how group values
// cumulate and which localiser and keys belong to it. Subclasses override the hooks; the base
// answers what a type without an override gets (no formatter, no presets, no ticks).
// Immutable once initialised; any thread. Each class has one shared instance
// (meta<T>().valueType()), made on first request under the class-level serial queue
// "HBValueType" and kept, associated with the class object, for the process. Formatters from
// a context's cache belong to that context's thread.
class HBValueType : public NSObject {
  HB_OBJECT(HBValueType, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // The shared instance of the receiving class, made with its registered init on first request.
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

  // MARK: Hooks (subclasses override; the comment gives the base's answer)
  virtual NSClass* valueClass();  // the root class
  // A new formatter; nil (the type has no formatter).
  virtual Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                         const Ref<NSDictionary>& options,
                                                                         const Id& object, const QString& keyPath);
  // The key of the formatter in a context's cache; nil (never cached). Keys of different
  // value-type classes must never be equal: subclasses answer (their class, a copy of the
  // options or NSNull).
  virtual Id formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                             const Ref<NSDictionary>& options, const Id& object,
                                                             const QString& keyPath);
  // Whether the cache key above is made from the options alone, the same for every context,
  // object and key path, and from nothing of the type that can change: a fetch from a context
  // with an HBValueTypeFormatterCache then reuses the formatter found for the same options last
  // time without making the key again. NO. A subclass that makes its key from more answers NO
  // again.
  virtual bool formatterCacheKeyDependsOnOptionsOnly();
  // Runs on every formatter handed out, cached or new, so it must set everything that depends
  // on the object or key path each time; nothing.
  virtual void configureFormatterForObjectKeyPath(const Ref<NSFormatter>& formatter, const Id& object,
                                                  const QString& keyPath);
  // The preset-values block's answer; without a block 0 and no group.
  virtual HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                           const Id& object,
                                                                           const Ref<NSDictionary>& options,
                                                                           Ref<HBValueGroup>* values);
  // The prefix of the type's localisation keys, by convention ending in "."; QString().
  virtual QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context);
  virtual Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context);  // nil
  // The option keys the formatter understands, in menu order; ("HBValueTypeFormatterForImportExport").
  // Subclasses put their own keys first and append the base's list.
  virtual Ref<NSArray> formatOptionKeysForOptions(const Ref<NSDictionary>& options);
  virtual Ref<HBValueType> valueTypeForFormatterOptionWithKey(const QString& key);  // nil
  virtual QString formatOptionLocalizationPrefix();  // "formatOption."
  virtual Ref<NSArray> formatterOptionsForDescendingWidths();  // nil
  // The base options, or the step when there are none.
  virtual Ref<NSDictionary> formatterOptionsAppendWithDescendingWidths(const Ref<NSDictionary>& options,
                                                                      const Ref<NSDictionary>& step);
  virtual Ref<NSDictionary> preferredFormatterOptions();  // nil
  virtual Ref<NSArray> presetValuesOptionKeys();           // empty
  virtual Ref<HBValueType> valueTypeForPresetValuesOptionWithKey(const QString& key);  // nil
  virtual bool isReference();                             // false
  virtual bool isNegativeCurrencyValue(const Id& value);  // false
  virtual Id valueByAdjustingValueToContext(const Id& value, const ProtoRef<HBValueTypeContext>& context);  // value
  virtual Id valueByConvertingValueToUnitOfReferenceValueContext(const Id& value, const Id& referenceValue,
                                                                 const ProtoRef<HBValueTypeContext>& context);  // value
  virtual Ref<NSBundle> localizationBundle();  // the bundle of the receiver's class
  // Value ↔ double, for cumulation (no reference range: nil bounds) and scale ticks. A type
  // whose values can be summed or put on a scale implements both; the base answers NaN and nil.
  virtual double numberForValueReferenceRangeStartEndContext(const Id& value, const Id& start, const Id& end,
                                                             const ProtoRef<HBValueTypeContext>& context);
  virtual Id valueForNumberReferenceRangeStartEndContext(double number, const Id& start, const Id& end,
                                                         const ProtoRef<HBValueTypeContext>& context);

  // MARK: Formatters
  // From the context's cache when it has one and the type gives a key (under (fallback key
  // path, key) with a fallback key path), else made and cached; wrapped in an
  // HBFallbackFormatter with a fallback key path. Configured each time. Nil without one.
  Ref<NSFormatter> formatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                           const Ref<NSDictionary>& options, const Id& object,
                                                           const QString& keyPath);
  Ref<NSFormatter> formatterForContext(const ProtoRef<HBValueTypeContext>& context);
  // Hands the formatter (a fallback wrapper's inner one, after setting its object) to
  // configureFormatterForObjectKeyPath.
  void _configureFormatterForObjectKeyPath(const Ref<NSFormatter>& formatter, const Id& object,
                                           const QString& keyPath);

  // MARK: Preset values
  // Each preset value with its text, category and a stop flag; first the absent value (text of
  // nil, category 0) when the mode has bit 4 and includeNilValue is set.
  void enumeratePresetValuesForContextObjectIncludeNilValueOptionsBlock(
      const ProtoRef<HBValueTypeContext>& context, const Id& object, bool includeNilValue,
      const Ref<NSDictionary>& options,
      HB::FunctionRef<void(const Id& value, const QString& text, uint32_t category, bool& stop)> block);
  // Each value (nil for the absent value) and nested group (titled by its name, reported
  // before its members) of the presets, depth first. A stop ends the whole walk.
  void enumerateValuesAndGroupsForContextObjectKeyPathOmitNilValueOptionsBlock(
      const ProtoRef<HBValueTypeContext>& context, const Id& object, const QString& keyPath, bool omitNilValue,
      const Ref<NSDictionary>& options,
      HB::FunctionRef<void(const Id& value, const Ref<HBValueGroup>& group, const QString& title, uint32_t category,
                           bool& stop)>
          block);
  // The first typical value, else the first top-level preset (nil when that is a group), else nil.
  Id defaultValueInContextObjectOptions(const ProtoRef<HBValueTypeContext>& context, const Id& object,
                                        const Ref<NSDictionary>& options);
  Id typicalValueInContext(const ProtoRef<HBValueTypeContext>& context);

  // MARK: Comparison and conversion
  // The compare block's answer; without one present values sort before absent ones.
  virtual NSComparisonResult compareValueWithValueContext(const Id& first, const Id& second,
                                                          const ProtoRef<HBValueTypeContext>& context);
  // Converts a value of another type through its text; taken as it is from this very type or
  // a type of this class's ancestry. Failure: false, (HBErrorDomain, 20), nothing stored.
  virtual bool valueContextObjectFromValueWithTypeContextObjectError(Id* value,
                                                                     const ProtoRef<HBValueTypeContext>& context,
                                                             const Id& object, const Id& sourceValue,
                                                             const Ref<HBValueType>& sourceType,
                                                             const ProtoRef<HBValueTypeContext>& sourceContext,
                                                             const Id& sourceObject, Ref<NSError>* error);

  // MARK: Localisation and help
  // The help of an enumeration value (nil for types whose formatters give no unlocalised name).
  Ref<HBHelp> helpForValueContextOptionsObjectKeyPath(const Id& value, const ProtoRef<HBValueTypeContext>& context,
                                                      const Ref<NSDictionary>& options, const Id& object,
                                                      const QString& keyPath);
  // The bundle's localizer in the context locality's language; HBLanguageNonLocalized without
  // one or for import and export.
  Ref<HBLocalizer> localizerForContext(const ProtoRef<HBValueTypeContext>& context);
  Ref<HBLocalizer> localizerForContextOptions(const ProtoRef<HBValueTypeContext>& context,
                                              const Ref<NSDictionary>& options);
  Ref<HBLocalizer> localizerForContextBundleOptions(const ProtoRef<HBValueTypeContext>& context,
                                                    const Ref<NSBundle>& bundle, const Ref<NSDictionary>& options);
  QString localizedStringForKeyValueContext(const QString& key, const QString& value,
                                            const ProtoRef<HBValueTypeContext>& context);
  // formatOptionLocalizationPrefix + key, looked up like localizedStringForKeyValueContext.
  QString localizedFormatOptionKeyValueContext(const QString& key, const QString& value,
                                               const ProtoRef<HBValueTypeContext>& context);

  // MARK: Property lists
  // Whether the class is or descends from string, number, date, data, dictionary or array.
  static bool doPListsSupportValueClass(const NSClass* cls);
  bool isSupportedByPLists();

  // MARK: Scale ticks
  // Ticks of the scale from minimum to maximum (widened to hold 0 with alwaysIncludeZero),
  // through numberForValue… and back; no ticks while no generator is installed.
  void enumerateScaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContextUsingBlock(
      const Id& minimum, const Id& maximum, bool alwaysIncludeZero, uint32_t desiredCount, uint32_t algorithm,
      const ProtoRef<HBValueTypeContext>& context, HB::FunctionRef<void(const Id& value, bool& stop)> block);
  // Installed once by HBScaleTicks when it loads; an empty function removes it.
  static void setNiceTicksGenerator(HBNiceTicksGenerator generator);

  // MARK: Descending widths
  // The step's format when the step narrows (stands later in `formats` than) the base's format
  // (or the first format when the base has none); else the base. No base: the step.
  static Ref<NSDictionary> formatterOptionsAppendWithDescendingWidthsFormatsOrderedFormatKey(
      const Ref<NSDictionary>& options, const Ref<NSDictionary>& step, const Ref<NSArray>& formats,
      const QString& formatKey);

  // Whether the options ask for the import and export form (HBValueTypeFormatterForImportExportKey).
  static bool isForImportExport(const Ref<NSDictionary>& options);

protected:
  HBValueType();
  ~HBValueType() override;
  // The usual formatter cache key of a subclass: (its class, the options or NSNull, then the
  // extra values that also decide its formatters). Immutable options are their own copy.
  Id classAndOptionsFormatterCacheKey(const Ref<NSDictionary>& options, std::initializer_list<Id> extra = {}) const;
  // The seam to the nice-tick generator: the installed generator, else no ticks.
  virtual void enumerateNiceTicksForMinimumMaximumDesiredCountAlgorithmUsingBlock(
      double minimum, double maximum, uint32_t desiredCount, uint32_t algorithm,
      HB::FunctionRef<void(double tick, bool& stop)> block);

private:
  // The cache keys made last, kept so that fetching the formatter for every cell of a column
  // (one options dictionary) does not build and hash a new key each time.
  struct FormatterCacheKeyMemo;

  // [fallback key path, key]: the key of a type with a fallback key path, whose formatters
  // capture that path. The same key gives the same wrapping object while it is the last one.
  Id formatterCacheKeyWrappedWithFallbackKeyPath(const Id& key) const;

  QString fallbackKeyPath_;
  int32_t valueCumulationMode_ = 0;
  HBPresetValuesBlock presetValuesBlock_;
  HBValueCompareBlock compareBlock_;
  const std::unique_ptr<FormatterCacheKeyMemo> formatterCacheKeyMemo_;
};
