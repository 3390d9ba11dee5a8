// NSDate: the clock reading, interval arithmetic, order and the UTC description.
#include "HBFoundation/Platform/Foundation/NSDate.h"

#include "HBFoundation/Platform/Dispatch/Clock.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QHash>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

HB_IMPLEMENT_CLASS(NSDate, NSObject) {
  b.property("timeIntervalSinceReferenceDate", &NSDate::timeIntervalSinceReferenceDate);
  b.property("timeIntervalSince1970", &NSDate::timeIntervalSince1970);
  HB::detail::addMethods(b, {
      HB_METHOD_ENTRY("timeIntervalSinceNow", NSDate, timeIntervalSinceNow),
      HB_METHOD_ENTRY("timeIntervalSinceDate:", NSDate, timeIntervalSinceDate),
      HB_METHOD_ENTRY("earlierDate:", NSDate, earlierDate),
      HB_METHOD_ENTRY("laterDate:", NSDate, laterDate),
      {HB_SEL("compare:"), HB::detail::compareEntry()},
      {HB_SEL("isEqualToDate:"), HB::detail::unaryEntry<NSDate, Ref<NSDate>>(
                                     [](const NSDate& d, const Ref<NSDate>& other) { return d.isEqual(other.get()); })},
  });
}

namespace {

constexpr int64_t kReferenceDateNanosecondsSince1970 = 978'307'200'000'000'000;

// What the platform answers for its distant dates.
constexpr NSTimeInterval kDistantPast = -63114076800.0;
constexpr NSTimeInterval kDistantFuture = 63113904000.0;

NSTimeInterval now() {
  // Subtract in integers first: a double holds the nanoseconds since 2001 more exactly than
  // those since 1970.
  return double(dispatch::Clock::current().wallNow() - kReferenceDateNanosecondsSince1970) / 1e9;
}

// ICU's Gregorian calendar switches to the Julian one before 1582, as the platform's does,
// so distantPast reads 0001-01-01. A formatter is not safe to share between threads.
icu::SimpleDateFormat& formatter() {
  thread_local std::unique_ptr<icu::SimpleDateFormat> shared = [] {
    UErrorCode status = U_ZERO_ERROR;
    auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"yyyy-MM-dd HH:mm:ss Z"),
                                                     icu::Locale("en_US_POSIX"), status);
    HBAssert(U_SUCCESS(status), "ICU refused the date description pattern (%s)", u_errorName(status));
    f->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    return f;
  }();
  return *shared;
}

}  // namespace

NSTimeInterval NSDate::ClassMethods::timeIntervalSinceReferenceDate() const { return now(); }

Ref<NSDate> NSDate::date() { return alloc()->init(); }

Ref<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
  return alloc()->initWithTimeIntervalSinceReferenceDate(seconds);
}

Ref<NSDate> NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
  return alloc()->initWithTimeIntervalSince1970(seconds);
}

Ref<NSDate> NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds) {
  return alloc()->initWithTimeIntervalSinceNow(seconds);
}

Ref<NSDate> NSDate::dateWithTimeIntervalSinceDate(NSTimeInterval seconds, const Ref<NSDate>& date) {
  return alloc()->initWithTimeIntervalSinceDate(seconds, date);
}

Ref<NSDate> NSDate::distantPast() {
  static NSDate* const shared = dateWithTimeIntervalSinceReferenceDate(kDistantPast).detach();  // immortal
  return shared;
}

Ref<NSDate> NSDate::distantFuture() {
  static NSDate* const shared = dateWithTimeIntervalSinceReferenceDate(kDistantFuture).detach();  // immortal
  return shared;
}

Ref<NSDate> NSDate::init() { return initWithTimeIntervalSinceReferenceDate(now()); }

Ref<NSDate> NSDate::initWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
  interval_ = seconds;
  return this;
}

Ref<NSDate> NSDate::initWithTimeIntervalSince1970(NSTimeInterval seconds) {
  return initWithTimeIntervalSinceReferenceDate(seconds - NSTimeIntervalSince1970);
}

Ref<NSDate> NSDate::initWithTimeIntervalSinceNow(NSTimeInterval seconds) {
  return initWithTimeIntervalSinceReferenceDate(now() + seconds);
}

Ref<NSDate> NSDate::initWithTimeIntervalSinceDate(NSTimeInterval seconds, const Ref<NSDate>& date) {
  if (!date) HB::detail::raiseInvalidArgument(u"-[NSDate initWithTimeInterval:sinceDate:]: nil date"_qs);
  return initWithTimeIntervalSinceReferenceDate(date->timeIntervalSinceReferenceDate() + seconds);
}

NSTimeInterval NSDate::timeIntervalSinceNow() const { return timeIntervalSinceReferenceDate() - now(); }

NSTimeInterval NSDate::timeIntervalSinceDate(const Ref<NSDate>& date) const {
  if (!date) HB::detail::raiseInvalidArgument(u"-[NSDate timeIntervalSinceDate:]: nil date"_qs);
  return timeIntervalSinceReferenceDate() - date->timeIntervalSinceReferenceDate();
}

Ref<NSDate> NSDate::dateByAddingTimeInterval(NSTimeInterval seconds) const {
  return dateWithTimeIntervalSinceReferenceDate(timeIntervalSinceReferenceDate() + seconds);
}

Ref<NSDate> NSDate::earlierDate(const Ref<NSDate>& other) const {
  if (other && other->timeIntervalSinceReferenceDate() < timeIntervalSinceReferenceDate()) return other;
  return const_cast<NSDate*>(this);
}

Ref<NSDate> NSDate::laterDate(const Ref<NSDate>& other) const {
  if (other && other->timeIntervalSinceReferenceDate() > timeIntervalSinceReferenceDate()) return other;
  return const_cast<NSDate*>(this);
}

bool NSDate::isEqualToDate(const Ref<NSDate>& other) const {
  return other && other->timeIntervalSinceReferenceDate() == timeIntervalSinceReferenceDate();
}

bool NSDate::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* d = dynamic_cast<const NSDate*>(other);
  return d && d->timeIntervalSinceReferenceDate() == timeIntervalSinceReferenceDate();
}

uint64_t NSDate::hash() const { return qHash(timeIntervalSinceReferenceDate(), 0); }  // -0.0 as 0.0

QString NSDate::description() const {
  const UDate millisecondsSince1970 = (timeIntervalSinceReferenceDate() + NSTimeIntervalSince1970) * 1000.0;
  icu::UnicodeString text;
  formatter().format(millisecondsSince1970, text);
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

NSComparisonResult NSDate::compare(const Id& other) {
  auto* d = dynamic_cast<const NSDate*>(other.get());
  if (!d) HB::detail::raiseInvalidArgument(u"-[NSDate compare:]: nil or not a date"_qs);
  const NSTimeInterval a = timeIntervalSinceReferenceDate(), b = d->timeIntervalSinceReferenceDate();
  return a < b ? NSOrderedAscending : (a > b ? NSOrderedDescending : NSOrderedSame);
}
