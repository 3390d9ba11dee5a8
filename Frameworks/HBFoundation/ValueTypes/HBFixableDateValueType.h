// HBFixableDateValueType: the value type of fixable dates, which writes the fixed flag as a
// trailing exclamation mark.
#pragma once

#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"

// The date-time formatter of its base (making HBFixableDates) wrapped so that a fixed date
// shows " !" after its text ("!" for import and export) and a text ending in "!" parses to a
// fixed date. Immutable; any thread.
class HBFixableDateValueType : public HBDateTimeValueType {
  HB_OBJECT(HBFixableDateValueType, HBDateTimeValueType)
public:
  NSClass* valueClass() override;  // HBFixableDate

  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  // The wrapping itself, around any formatter of dates: the mark "!" or " !" after the text of
  // a fixed date, and a trailing "!" (white space around it ignored) read as fixed.
  static Ref<NSFormatter> fixableDateFormatterWithInnerFormatterForImportExport(const Ref<NSFormatter>& inner,
                                                                               bool forImportExport);

  // From any date type the value becomes a fixable date (a plain date is not fixed); otherwise
  // the base converts through text.
  bool valueContextObjectFromValueWithTypeContextObjectError(Id* value, const ProtoRef<HBValueTypeContext>& context,
                                                             const Id& object, const Id& sourceValue,
                                                             const Ref<HBValueType>& sourceType,
                                                             const ProtoRef<HBValueTypeContext>& sourceContext,
                                                             const Id& sourceObject, Ref<NSError>* error) override;
  // One fixed date: 2001-09-08 00:01:08.5 UTC.
  Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context) override;
  // A fixable date that is not fixed; nil for NaN.
  Id valueForNumberReferenceRangeStartEndContext(double number, const Id& start, const Id& end,
                                                 const ProtoRef<HBValueTypeContext>& context) override;

  // The text of the key "Fixed" in the context's language.
  QString localizedFixingStringForContext(const ProtoRef<HBValueTypeContext>& context) override;
  QString localizedGeneralFixingStringForContext(const ProtoRef<HBValueTypeContext>& context) override;

protected:
  HBFixableDateValueType() = default;
};
