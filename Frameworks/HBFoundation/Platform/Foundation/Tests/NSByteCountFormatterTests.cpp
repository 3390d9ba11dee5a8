// NSByteCountFormatter: unit choice, adaptive digits, the optional parts of the text, locales; no parsing.
#include "HBFoundation/Platform/Foundation/NSByteCountFormatter.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Row {
  const char* name;
  std::function<void(NSByteCountFormatter&)> configure;  // nullptr: the defaults (file style, adaptive)
  int64_t count;
  const char* expected;
};

TEST(NSByteCountFormatter, WritesCountsInTheLargestFittingUnit) {
  const auto memory = [](NSByteCountFormatter& f) { f.setCountStyle(NSByteCountFormatterCountStyleMemory); };
  const auto binary = [](NSByteCountFormatter& f) { f.setCountStyle(NSByteCountFormatterCountStyleBinary); };
  const auto decimal = [](NSByteCountFormatter& f) { f.setCountStyle(NSByteCountFormatterCountStyleDecimal); };
  const auto pads = [](NSByteCountFormatter& f) { f.setZeroPadsFractionDigits(true); };
  const auto fixed = [](NSByteCountFormatter& f) { f.setAdaptive(false); };
  const Row rows[] = {
      {"Zero", nullptr, 0, "Zero KB"},
      {"ZeroMidSentence", [](NSByteCountFormatter& f) { f.setFormattingContext(NSFormattingContextMiddleOfSentence); },
       0, "zero KB"},
      {"ZeroNumeric", [](NSByteCountFormatter& f) { f.setAllowsNonnumericFormatting(false); }, 0, "0 KB"},
      {"ZeroInBytesOnly", [](NSByteCountFormatter& f) { f.setAllowedUnits(NSByteCountFormatterUseBytes); }, 0,
       "Zero bytes"},
      {"OneByte", nullptr, 1, "1 byte"},
      {"Bytes", nullptr, 999, "999 bytes"},
      {"OneKB", nullptr, 1000, "1 KB"},
      {"KBHaveNoDecimals", nullptr, 1400, "1 KB"},
      {"JustBelowOneMBRoundsIntoMB", nullptr, 999'999, "1 MB"},
      {"MBHaveOneDecimal", nullptr, 1'500'000, "1.5 MB"},
      {"TrailingZeroDropped", nullptr, 2'000'000, "2 MB"},
      {"GBHaveTwoDecimals", nullptr, 1'234'567'890, "1.23 GB"},
      {"Petabyte", nullptr, 1'000'000'000'000'000, "1 PB"},
      {"Largest", nullptr, INT64_MAX, "9.22 EB"},
      {"Negative", nullptr, -1'500'000, "-1.5 MB"},
      {"MemoryIsBinary", memory, 1024, "1 KB"},
      {"MemoryMB", memory, 1'572'864, "1.5 MB"},
      {"BinaryStyle", binary, 1'048'576, "1 MB"},
      {"DecimalStyle", decimal, 1'048'576, "1 MB"},
      {"BinaryBelowOneKB", binary, 1000, "1,000 bytes"},
      {"PaddedMB", pads, 2'000'000, "2.0 MB"},
      {"PaddedGB", pads, 1'500'000'000, "1.50 GB"},
      {"FixedKB", fixed, 1234, "1.23 KB"},
      {"FixedTens", fixed, 12'345'678, "12.3 MB"},
      {"FixedHundreds", fixed, 123'456'789, "123 MB"},
      {"BytesOnly", [](NSByteCountFormatter& f) { f.setAllowedUnits(NSByteCountFormatterUseBytes); }, 1'500'000,
       "1,500,000 bytes"},
      {"MBOnlyBelowOneMB", [](NSByteCountFormatter& f) { f.setAllowedUnits(NSByteCountFormatterUseMB); }, 1'500,
       "0 MB"},
      {"KBAndMBCapsAtMB",
       [](NSByteCountFormatter& f) { f.setAllowedUnits(NSByteCountFormatterUseKB | NSByteCountFormatterUseMB); },
       5'000'000'000, "5,000 MB"},
      {"YBOrHigher", [](NSByteCountFormatter& f) { f.setAllowedUnits(NSByteCountFormatterUseYBOrHigher); },
       INT64_MAX, "0 YB"},
      {"ActualByteCount", [](NSByteCountFormatter& f) { f.setIncludesActualByteCount(true); }, 1'500'000,
       "1.5 MB (1,500,000 bytes)"},
      {"ActualByteCountNotRepeatedForBytes", [](NSByteCountFormatter& f) { f.setIncludesActualByteCount(true); }, 12,
       "12 bytes"},
      {"CountOnly", [](NSByteCountFormatter& f) { f.setIncludesUnit(false); }, 1'500'000, "1.5"},
      {"UnitOnly", [](NSByteCountFormatter& f) { f.setIncludesCount(false); }, 1'500'000, "MB"},
      {"German", [](NSByteCountFormatter& f) { f.setLocaleIdentifier(u"de_DE"_qs); f.setIncludesActualByteCount(true); },
       1'500'000, "1,5 MB (1.500.000 bytes)"},
      {"ArabicDigits", [](NSByteCountFormatter& f) { f.setLocaleIdentifier(u"ar"_qs); }, 1'500'000,
       "\u0661\u066b\u0665 MB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSByteCountFormatter> f = NSByteCountFormatter::alloc()->init();
    if (row.configure) row.configure(*f);
    EXPECT_EQ(f->stringFromByteCount(row.count), QString::fromUtf8(row.expected));
  }
}

TEST(NSByteCountFormatter, ObjectValuesClassLevelTextAndNoParsing) {
  const Ref<NSByteCountFormatter> f = NSByteCountFormatter::alloc()->init();
  EXPECT_EQ(f->stringForObjectValue(NSNumber::numberWithLongLong(2'500'000)), u"2.5 MB"_qs);
  EXPECT_TRUE(f->stringForObjectValue(u"2500000"_qs).isNull());
  EXPECT_TRUE(f->stringForObjectValue(nullptr).isNull());
  EXPECT_EQ(NSByteCountFormatter::stringFromByteCountCountStyle(3 * 1'048'576, NSByteCountFormatterCountStyleMemory),
            u"3 MB"_qs);
  Id value = NSNumber::numberWithInt(1);
  QString description;
  EXPECT_FALSE(f->getObjectValueForStringErrorDescription(&value, u"2.5 MB"_qs, &description));
  EXPECT_FALSE(description.isEmpty());
  // A locale change after use reaches the next text.
  f->setLocaleIdentifier(u"de_DE"_qs);
  EXPECT_EQ(f->stringFromByteCount(2'500'000), u"2,5 MB"_qs);
}

}  // namespace
