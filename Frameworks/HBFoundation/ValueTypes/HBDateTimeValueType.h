// HBDateTimeValueType: the value type of dates with a time of day, the base of the date family.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

#include <QString>

#include <cstdint>

class HBDateFormatter;
class HBLocality;
class NSCalendar;
enum NSDateFormatterStyle : uint64_t;

// What a date stands for in a schedule; the kind alone decides how a group cumulates the dates
// of its members. Any other value cumulates nothing.
enum HBDateTimeValueTypeKind : uint64_t {
  HBDateTimeValueTypeKindDate = 0,       // no cumulation
  HBDateTimeValueTypeKindStartDate = 1,  // the earliest date of the group
  HBDateTimeValueTypeKindEndDate = 2,    // the latest date of the group
};

// Format options of the date family (strings, stored with columns and styles): "dateFormat"
// is "short", "medium", "long" or "none"; "timeFormat" is "withoutTime" or "withTime". An
// absent option is automatic: a medium date, a short time.
HB_STRING_CONSTANT(HBDateTimeValueTypeDateFormatKey, "dateFormat");
HB_STRING_CONSTANT(HBDateTimeValueTypeTimeFormatKey, "timeFormat");

// Dates (NSDate) shown by an HBDateFormatter in the context's locality with the date and time
// styles the options pick, lenient in parsing (the locale's other styles are tried), white
// space alone parsing as no date; for import and export an ISO date and time. Dates compare by
// the base's rule (no compare block). The formatter is cached per class and options.
// Immutable; any thread. Subclasses share this class's bundle for their texts.
class HBDateTimeValueType : public HBValueType {
  HB_OBJECT(HBDateTimeValueType, HBValueType)
public:
  // Shared instances of the start-date and end-date kinds, made once, without fallback key
  // path or presets.
  static Ref<HBDateTimeValueType> startDateValueType();
  static Ref<HBDateTimeValueType> endDateValueType();

  // The designated initialiser: no compare block; the cumulation mode follows the kind.
  Ref<HBDateTimeValueType> initWithFallbackKeyPathPresetValuesBlockKind(const QString& fallbackKeyPath,
                                                                        HBPresetValuesBlock presetValuesBlock,
                                                                        HBDateTimeValueTypeKind kind);
  // Keeps only the key path and the presets: kind 0, whatever mode and compare block are given.
  Ref<HBDateTimeValueType> initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
      HBValueCompareBlock compareBlock);
  Ref<HBDateTimeValueType> init();  // kind 0, no key path, no presets

  HBDateTimeValueTypeKind kind() const { return kind_; }
  // None, minimum or maximum by the kind (none for unknown kinds).
  static HBValueCumulationMode cumulationModeForKind(HBDateTimeValueTypeKind kind);

  NSClass* valueClass() override;  // NSDate

  // MARK: Formatters
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  // (the type's class, a copy of the options or NSNull); subclasses keep it.
  Id formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                     const Ref<NSDictionary>& options, const Id& object,
                                                     const QString& keyPath) override;
  bool formatterCacheKeyDependsOnOptionsOnly() override;  // YES
  Ref<NSDictionary> preferredFormatterOptions() override;  // a medium date without time
  // "dateFormat", "timeFormat", then the base's keys.
  Ref<NSArray> formatOptionKeysForOptions(const Ref<NSDictionary>& options) override;
  QString formatOptionLocalizationPrefix() override;  // "valueType.dateTime.formatOption."
  // The shared HBDateFormatValueType and HBTimeFormatValueType for their keys.
  Ref<HBValueType> valueTypeForFormatterOptionWithKey(const QString& key) override;
  // Six option sets, widest first: long, medium and short date with time, then the same
  // without time. Made once, shared.
  Ref<NSArray> formatterOptionsForDescendingWidths() override;
  // Each of the two keys takes the narrower of the caller's value and the step's; the caller's
  // dictionary itself when neither changes.
  Ref<NSDictionary> formatterOptionsAppendWithDescendingWidths(const Ref<NSDictionary>& options,
                                                              const Ref<NSDictionary>& step) override;

  // MARK: Values
  // From any date type the value passes unchanged; otherwise the base converts through text.
  bool valueContextObjectFromValueWithTypeContextObjectError(Id* value, const ProtoRef<HBValueTypeContext>& context,
                                                             const Id& object, const Id& sourceValue,
                                                             const Ref<HBValueType>& sourceType,
                                                             const ProtoRef<HBValueTypeContext>& sourceContext,
                                                             const Id& sourceObject, Ref<NSError>* error) override;
  // One date: 2001-12-21 00:01:08.5 UTC.
  Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context) override;
  // Seconds since the reference date; NaN for no value (or a value that is no date).
  double numberForValueReferenceRangeStartEndContext(const Id& value, const Id& start, const Id& end,
                                                     const ProtoRef<HBValueTypeContext>& context) override;
  // A date; nil for NaN.
  Id valueForNumberReferenceRangeStartEndContext(double number, const Id& start, const Id& end,
                                                 const ProtoRef<HBValueTypeContext>& context) override;
  // Charts put dates on an axis of their own: "date".
  virtual QString dimensionIdentifier();

  // MARK: Fixing
  // The text of a fixed value, for one value and for a column; null: a plain date is never fixed.
  virtual QString localizedFixingStringForContext(const ProtoRef<HBValueTypeContext>& context);
  virtual QString localizedGeneralFixingStringForContext(const ProtoRef<HBValueTypeContext>& context);

  // The bundle of HBDateTimeValueType, wherever a subclass is defined.
  Ref<NSBundle> localizationBundle() override;

protected:
  HBDateTimeValueType() = default;

  // The formatter of the date-time recipe for a locality (nil: the current conventions),
  // making dates of dateClass (nil: NSDate).
  static Ref<NSFormatter> dateTimeFormatterForLocalityOptionsDateClass(const Ref<HBLocality>& locality,
                                                                       const Ref<NSDictionary>& options,
                                                                       NSClass* dateClass);
  // Styles from the options: "long", "short", "none" as named, anything else medium; time
  // "withoutTime" none, anything else short.
  static NSDateFormatterStyle dateStyleForOptions(const Ref<NSDictionary>& options);
  static NSDateFormatterStyle timeStyleForOptions(const Ref<NSDictionary>& options);
  // A lenient HBDateFormatter accepting empty text, in the locality, with the styles.
  static Ref<HBDateFormatter> editingDateFormatterForLocalityDateStyleTimeStyle(const Ref<HBLocality>& locality,
                                                                             NSDateFormatterStyle dateStyle,
                                                                             NSDateFormatterStyle timeStyle);
  // The calendar of exchange texts: Gregorian (ISO 8601 years and months whatever the user's
  // calendar), in the time zone of the locality's calendar; nil (the current calendar) without
  // a locality.
  static Ref<NSCalendar> exchangeCalendarForLocality(const Ref<HBLocality>& locality);

private:
  HBDateTimeValueTypeKind kind_ = HBDateTimeValueTypeKindDate;
};
