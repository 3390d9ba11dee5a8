// HBByteCountFormatter: the bounds of bytes, kilobytes and megabytes, values without a text,
// and that nothing is read back.
#include "HBFoundation/ValueTypes/HBByteCountFormatter.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(HBByteCountFormatter, WritesDecimalUnits) {
  struct Row {
    const char* name;
    Id value;
    QString expected;
  };
  const Row rows[] = {
      {"Zero", NSNumber::numberWithInt(0), u"0 Bytes"_qs},
      {"LastBytes", NSNumber::numberWithInt(999), u"999 Bytes"_qs},
      {"FractionOfAByteCut", NSNumber::numberWithDouble(999.9), u"999 Bytes"_qs},
      {"FirstKilobyte", NSNumber::numberWithInt(1000), u"1 kB"_qs},
      {"KilobytesCutNotRounded", NSNumber::numberWithInt(1500), u"1 kB"_qs},
      {"LastKilobytes", NSNumber::numberWithInt(999999), u"999 kB"_qs},
      {"FirstMegabyte", NSNumber::numberWithInt(1000000), u"1.0 MB"_qs},
      {"Megabytes", NSNumber::numberWithInt(2500000), u"2.5 MB"_qs},
      {"Gigabytes", NSNumber::numberWithLongLong(3'000'000'000), u"3000.0 MB"_qs},
      {"Negative", NSNumber::numberWithInt(-5), u"-5 Bytes"_qs},
      {"HugeNegativeHeld", NSNumber::numberWithDouble(-1e30), u"-9223372036854775808 Bytes"_qs},
      {"Nil", nullptr, QString()},
      {"NotANumber", Id(u"1000"_qs), QString()},
      {"NaN", NSNumber::numberWithDouble(std::numeric_limits<double>::quiet_NaN()), QString()},
      {"Infinite", NSNumber::numberWithDouble(std::numeric_limits<double>::infinity()), QString()},
  };
  const Ref<HBByteCountFormatter> f = HBByteCountFormatter::alloc()->init();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString text = f->stringForObjectValue(row.value);
    EXPECT_EQ(text, row.expected);
    EXPECT_EQ(text.isNull(), row.expected.isNull());
  }
}

TEST(HBByteCountFormatter, ReadsNothing) {
  const Ref<HBByteCountFormatter> f = HBByteCountFormatter::alloc()->init();
  for (const QString& text : {u"999 Bytes"_qs, u"1 kB"_qs, u"2,5 MB"_qs, u""_qs, QString()}) {
    SCOPED_TRACE(text.toStdString());
    Id value = Id(u"untouched"_qs);
    QString description;
    EXPECT_FALSE(f->getObjectValueForStringErrorDescription(&value, text, &description));
    EXPECT_FALSE(description.isEmpty());
    EXPECT_TRUE(NS::isEqual(value, Id(u"untouched"_qs)));
  }
}

}  // namespace
