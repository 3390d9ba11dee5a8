// NSDate: a moment in time as seconds since 2001-01-01 00:00:00 UTC.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class HBFixableDate;

using NSTimeInterval = double;  // seconds

// Seconds from 1970-01-01 to 2001-01-01 UTC.
inline constexpr NSTimeInterval NSTimeIntervalSince1970 = 978307200.0;

// Immutable; any thread may share one. timeIntervalSinceReferenceDate() is the one primitive:
// subclasses (a date fixed later, a date with a calendar) override it and everything else
// reads through it. Equality is by exact interval across NSDate and its subclasses; hash
// agrees. "Now" is the process clock's wall time (dispatch::Clock), so a test's manual clock
// moves date(). Dates built from other dates (dateByAddingTimeInterval, earlierDate) are plain
// NSDates or one of the receivers, never a new instance of a subclass, unless a subclass
// overrides dateByAddingTimeInterval to keep what it adds to the moment.
class NSDate : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSDate, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // The clock's current time as an interval, without making an object.
    NSTimeInterval timeIntervalSinceReferenceDate() const;
  };

  static Ref<NSDate> date();  // now
  static Ref<NSDate> dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);
  static Ref<NSDate> dateWithTimeIntervalSince1970(NSTimeInterval seconds);
  static Ref<NSDate> dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
  static Ref<NSDate> dateWithTimeIntervalSinceDate(NSTimeInterval seconds, const Ref<NSDate>& date);
  // Shared: 0001-01-01 00:00:00 +0000 (Julian calendar before 1582, as the platform
  // counts) and 4001-01-01 00:00:00 +0000.
  static Ref<NSDate> distantPast();
  static Ref<NSDate> distantFuture();

  Ref<NSDate> init();  // now
  Ref<NSDate> initWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);
  Ref<NSDate> initWithTimeIntervalSince1970(NSTimeInterval seconds);
  Ref<NSDate> initWithTimeIntervalSinceNow(NSTimeInterval seconds);
  Ref<NSDate> initWithTimeIntervalSinceDate(NSTimeInterval seconds, const Ref<NSDate>& date);  // date not nil

  virtual NSTimeInterval timeIntervalSinceReferenceDate() const { return interval_; }
  NSTimeInterval timeIntervalSince1970() const { return timeIntervalSinceReferenceDate() + NSTimeIntervalSince1970; }
  NSTimeInterval timeIntervalSinceNow() const;
  // receiver − date; a nil date raises NSInvalidArgumentException.
  NSTimeInterval timeIntervalSinceDate(const Ref<NSDate>& date) const;
  virtual Ref<NSDate> dateByAddingTimeInterval(NSTimeInterval seconds) const;
  // The earlier (later) of the two; the receiver when they are equal or other is nil.
  Ref<NSDate> earlierDate(const Ref<NSDate>& other) const;
  Ref<NSDate> laterDate(const Ref<NSDate>& other) const;
  bool isEqualToDate(const Ref<NSDate>& other) const;  // false for nil

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // "2001-01-01 00:00:00 +0000": UTC, whole seconds rounded down.
  QString description() const override;
  // By interval; nil or a non-date raises NSInvalidArgumentException.
  NSComparisonResult compare(const Id& other) override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSDate*>(this)); }

  // MARK: NSDate(HBFixableDateExtension)
  // Defined in HBFoundation/ValueTypes/NSDate-HBFixableDateExtension.cpp.
  // A new fixable date of the same moment, not fixed (with the given flag); a fixable date
  // answers itself when its flag is already as asked.
  virtual Ref<HBFixableDate> asFixableDate() const;
  virtual Ref<HBFixableDate> asFixableDateWithFixed(bool fixed) const;

protected:
  NSDate() = default;

private:
  NSTimeInterval interval_ = 0;  // used only by this class's own timeIntervalSinceReferenceDate()
};
