// HBDuration: an amount of a calendar or clock unit (three days, two weeks) as an immutable
// value that codes itself to XML.
#pragma once

#include "HBFoundation/ValueTypes/HBDurationUnit.h"
#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

class NSFormatter;

// XML element "duration" with "amount" (the XML coder's number text) and "unit" (the plural
// unlocalised name: "days", "none"). Equal for the same unit and exactly the same amount (NaN
// equals nothing). Immutable; any thread.
class HBDuration : public NSObject, virtual public HBXMLCoding, virtual public NSCopying {
  HB_OBJECT(HBDuration, NSObject)
public:
  // The formatter of unit names shared by all durations: the plural names and "none" for 0,
  // matched exactly; the empty text is unit 0. Safe to use from any thread (it keeps no state).
  static Ref<NSFormatter> unitFormatter();

  Ref<HBDuration> initWithAmountUnit(double amount, HBDurationUnit unit);
  // Fails with HBErrorDomain 32 "Invalid duration XML element: %@" when "amount" or "unit" is
  // missing, and with the unit formatter's error for an unknown unit name. An amount that is
  // no number reads as 0.
  Ref<HBDuration> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                               Ref<NSError>* error);

  double amount() const { return amount_; }
  HBDurationUnit unit() const { return unit_; }

  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // "2.5 weeks"
  Id copyWithZone(void*) const override { return Id(const_cast<HBDuration*>(this)); }

protected:
  HBDuration() = default;

private:
  double amount_ = 0;
  HBDurationUnit unit_ = HBDurationUnitNone;
};
