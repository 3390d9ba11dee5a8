// NSDate: the UTC description, arithmetic and order through the one primitive, subclasses
// that override it, and "now" following the process clock.
#include "HBFoundation/Platform/Foundation/NSDate.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A date whose moment is decided later, as the model's fixable dates are: it stores nothing
// in NSDate and answers only through the primitive.
class TestFixableDate : public NSDate {
  HB_OBJECT(TestFixableDate, NSDate)
public:
  NSTimeInterval timeIntervalSinceReferenceDate() const override { return fixed_; }
  void fix(NSTimeInterval seconds) { fixed_ = seconds; }

protected:
  TestFixableDate() = default;

private:
  NSTimeInterval fixed_ = 0;
};

}  // namespace

HB_IMPLEMENT_CLASS(TestFixableDate, NSDate) {}

namespace {

Ref<NSDate> at(NSTimeInterval seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds); }

Ref<TestFixableDate> fixedAt(NSTimeInterval seconds) {
  Ref<TestFixableDate> date = TestFixableDate::alloc();
  date->fix(seconds);
  return date;
}

using HB::Testing::raisedName;

TEST(NSDate, DescriptionIsUTCInWholeSeconds) {
  struct Row {
    const char* name;
    Ref<NSDate> date;
    const char* description;
  };
  const Row rows[] = {
      {"reference date", at(0), "2001-01-01 00:00:00 +0000"},
      {"1970 through the 1970 factory", NSDate::dateWithTimeIntervalSince1970(0), "1970-01-01 00:00:00 +0000"},
      {"leap day", at(730902896), "2024-02-29 12:34:56 +0000"},
      {"fractions round down", at(0.999), "2001-01-01 00:00:00 +0000"},
      {"before the reference date rounds down too", at(-0.5), "2000-12-31 23:59:59 +0000"},
      // Julian calendar before 1582, as the platform counts.
      {"distant past", NSDate::distantPast(), "0001-01-01 00:00:00 +0000"},
      {"distant future", NSDate::distantFuture(), "4001-01-01 00:00:00 +0000"},
      {"subclass through its primitive", fixedAt(86400), "2001-01-02 00:00:00 +0000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.date->description().toStdString(), row.description);
  }
}

TEST(NSDate, IntervalsConvertBetweenReferenceDates) {
  EXPECT_EQ(NSDate::dateWithTimeIntervalSince1970(0)->timeIntervalSinceReferenceDate(), -978307200.0);
  EXPECT_EQ(at(0)->timeIntervalSince1970(), 978307200.0);
  EXPECT_EQ(fixedAt(10)->timeIntervalSince1970(), 978307210.0);
  EXPECT_EQ(at(100)->timeIntervalSinceDate(fixedAt(40)), 60.0);
  EXPECT_EQ(NSDate::dateWithTimeIntervalSinceDate(-5, fixedAt(40))->timeIntervalSinceReferenceDate(), 35.0);

  // Arithmetic reads the subclass's moment and answers a plain date.
  const Ref<TestFixableDate> fixable = fixedAt(1000);
  const Ref<NSDate> later = fixable->dateByAddingTimeInterval(0.5);
  EXPECT_EQ(later->timeIntervalSinceReferenceDate(), 1000.5);
  EXPECT_EQ(later->class_(), NSDate::classObject());
  fixable->fix(2000);
  EXPECT_EQ(later->timeIntervalSinceReferenceDate(), 1000.5);  // a value, not a view of the subclass
}

TEST(NSDate, OrderEqualityAndHashAgreeAcrossSubclasses) {
  struct Row {
    const char* name;
    Ref<NSDate> a, b;
    int order;
  };
  const Row rows[] = {
      {"same interval", at(5), at(5), 0},
      {"subclass equals a plain date", fixedAt(5), at(5), 0},
      {"sub-second difference counts", at(5), at(5.000001), -1},
      {"-0 and 0 are one moment", at(-0.0), at(0), 0},
      {"distant past first", NSDate::distantPast(), at(-1e10), -1},
      {"distant future last", NSDate::distantFuture(), fixedAt(1e10), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.a->compare(row.b), row.order);
    EXPECT_EQ(row.b->compare(row.a), -row.order);
    EXPECT_EQ(row.a->isEqual(row.b.get()), row.order == 0);
    EXPECT_EQ(row.a->isEqualToDate(row.b), row.order == 0);
    if (row.order == 0) {
      EXPECT_EQ(row.a->hash(), row.b->hash());
    }
    // On a tie both answer the receiver.
    EXPECT_EQ(row.a->earlierDate(row.b), row.order <= 0 ? row.a : row.b);
    EXPECT_EQ(row.a->laterDate(row.b), row.order >= 0 ? row.a : row.b);
  }
}

TEST(NSDate, NilArguments) {
  const Ref<NSDate> date = at(7);
  EXPECT_EQ(date->earlierDate(nullptr), date);
  EXPECT_EQ(date->laterDate(nullptr), date);
  EXPECT_FALSE(date->isEqualToDate(nullptr));
  EXPECT_FALSE(date->isEqual(nullptr));
  EXPECT_EQ(raisedName([&] { date->compare(Id()); }), NSInvalidArgumentException);
  EXPECT_EQ(raisedName([&] { date->compare(Id(u"2001"_qs)); }), NSInvalidArgumentException);
  EXPECT_EQ(raisedName([&] { date->timeIntervalSinceDate(nullptr); }), NSInvalidArgumentException);
  EXPECT_EQ(raisedName([] { NSDate::dateWithTimeIntervalSinceDate(1, nullptr); }), NSInvalidArgumentException);
}

TEST(NSDate, NowFollowsTheManualClock) {
  HB::Testing::ManualClock clock;
  const Ref<NSDate> start = NSDate::date();
  EXPECT_NEAR(start->timeIntervalSince1970(), double(clock.wallNow()) / 1e9, 1e-6);
  // A clock that does not move gives the same moment every time, by any route.
  EXPECT_TRUE(NSDate::alloc()->init()->isEqual(start.get()));
  EXPECT_EQ(meta<NSDate>().timeIntervalSinceReferenceDate(), start->timeIntervalSinceReferenceDate());
  EXPECT_EQ(start->timeIntervalSinceNow(), 0.0);

  const Ref<NSDate> deadline = NSDate::dateWithTimeIntervalSinceNow(10);
  clock.advanceSeconds(4);
  EXPECT_NEAR(deadline->timeIntervalSinceNow(), 6, 1e-6);
  EXPECT_NEAR(NSDate::date()->timeIntervalSinceDate(start), 4, 1e-6);
  clock.advanceSeconds(86400);
  EXPECT_NEAR(start->timeIntervalSinceNow(), -86404, 1e-6);
  EXPECT_EQ(deadline->compare(NSDate::date()), NSOrderedAscending);  // the deadline has passed
}

// Run loops and timers wait "while now < deadline": a deadline made from now must be reached
// exactly when the clock has moved by its interval, not one rounding step later.
TEST(NSDate, DeadlinesFromNowAreReachedExactlyWhenTheClockMovesThatFar) {
  HB::Testing::ManualClock clock;
  for (const double seconds : {1.0, 5.0, 0.5, 0.25, 3600.0, 86400.0 * 365}) {
    SCOPED_TRACE(seconds);
    const Ref<NSDate> deadline = NSDate::dateWithTimeIntervalSinceNow(seconds);
    clock.advanceSeconds(seconds);
    EXPECT_EQ(deadline->compare(NSDate::date()), NSOrderedSame);
    EXPECT_EQ(deadline->timeIntervalSinceNow(), 0.0);
    clock.advance(1'000);  // a microsecond later it has passed
    EXPECT_EQ(deadline->compare(NSDate::date()), NSOrderedAscending);
  }
}

}  // namespace
