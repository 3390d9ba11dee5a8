// HBISOTimeFormatter: the written form, the range, and a table of good and bad texts.
#include "HBFoundation/ValueTypes/HBISOTimeFormatter.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HBISOTimeFormatter, WritesHoursMinutesAndShortestSeconds) {
  const Ref<HBISOTimeFormatter> f = HBISOTimeFormatter::alloc()->init();
  struct Row {
    double seconds;
    const char* text;
  };
  const Row rows[] = {{0, "00:00:00"}, {8 * 3600 + 30 * 60, "08:30:00"}, {8 * 3600 + 30 * 60 + 1.5, "08:30:1.5"},
                      {86400, "24:00:00"}, {59.25, "00:00:59.25"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(f->stringFromTime(NSNumber::numberWithDouble(row.seconds)), QString::fromUtf8(row.text));
  }
  EXPECT_TRUE(f->stringFromTime(nullptr).isNull());
  for (double outside : {-1.0, 86401.0, double(NAN)}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(HB::Testing::raisedName([&] { f->stringFromTime(NSNumber::numberWithDouble(outside)); }),
              NSInvalidArgumentException.string());
  }
  EXPECT_EQ(HB::Testing::raisedName([&] { f->stringForObjectValue(Id(u"8:30"_qs)); }), NSInvalidArgumentException.string());
}

TEST(HBISOTimeFormatter, ReadsATableOfTexts) {
  struct Row {
    const char* name;
    const char* text;
    double expected;  // NAN: refused
  };
  const Row rows[] = {
      {"HourOnlyNeedsMinutes", "7", NAN},
      {"HoursMinutes", "08:30", 8 * 3600 + 30 * 60},
      {"Fraction", "08:30:01.5", 8 * 3600 + 30 * 60 + 1.5},
      {"Midnight", "24:00", 86400},
      {"InsideText", "starts at 8:30 sharp", 8 * 3600 + 30 * 60},
      {"PastMidnight", "24:00:01", NAN},
      {"SixtyMinutes", "7:60", NAN},
      {"SixtySeconds", "7:00:60", NAN},
      {"HourTwentyFive", "25", NAN},
      {"Empty", "", NAN},
      {"Words", "noon", NAN},
  };
  const Ref<HBISOTimeFormatter> f = HBISOTimeFormatter::alloc()->init();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Id value;
    QString description;
    const bool parsed = f->getObjectValueForStringErrorDescription(&value, QString::fromUtf8(row.text), &description);
    if (std::isnan(row.expected)) {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(description, u"Invalid ISO time string: "_qs + QString::fromUtf8(row.text));
      continue;
    }
    ASSERT_TRUE(parsed) << description.toStdString();
    EXPECT_EQ(value.as<NSNumber>()->doubleValue(), row.expected);
  }
  EXPECT_FALSE(f->timeFromString(u"7:60"_qs));
}

}  // namespace
