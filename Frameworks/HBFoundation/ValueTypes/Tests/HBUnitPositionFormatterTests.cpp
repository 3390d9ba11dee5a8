// HBUnitPositionFormatter: the four sample texts, nothing for other values, no parsing.
#include "HBFoundation/ValueTypes/HBUnitPositionFormatter.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

TEST(HBUnitPositionFormatter, ShowsTheUnitAtEachPosition) {
  struct Row {
    const char* name;
    Id value;
    const char* euro;   // with the unit "€"; nullptr: no text
    const char* plain;  // without a unit
  };
  const Row rows[] = {
      {"AfterAmount", NS::box(int64_t(0)), "1€", "1"},
      {"BeforeAmount", NS::box(int64_t(1)), "€1", "1"},
      {"AfterWithSpace", NS::box(int64_t(2)), "1 €", "1 "},
      {"BeforeWithSpace", NS::box(int64_t(3)), "€ 1", " 1"},
      {"PastTheEnd", NS::box(int64_t(4)), nullptr, nullptr},
      {"Negative", NS::box(int64_t(-1)), nullptr, nullptr},
      {"Fraction", NSNumber::numberWithDouble(2.5), nullptr, nullptr},
      {"NotANumber", Id(u"2"_qs), nullptr, nullptr},
      {"Nil", nullptr, nullptr, nullptr},
  };
  const Ref<HBUnitPositionFormatter> euro = HBUnitPositionFormatter::alloc()->init();
  euro->setUnit(u"€"_qs);
  const Ref<HBUnitPositionFormatter> plain = HBUnitPositionFormatter::alloc()->init();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(euro->stringForObjectValue(row.value), row.euro ? QString::fromUtf8(row.euro) : QString());
    EXPECT_EQ(plain->stringForObjectValue(row.value), row.plain ? QString::fromUtf8(row.plain) : QString());
  }
  Id value;
  EXPECT_FALSE(euro->getObjectValueForStringErrorDescription(&value, u"1 €"_qs, nullptr));
}

}  // namespace
