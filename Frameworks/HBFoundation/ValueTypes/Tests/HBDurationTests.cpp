// HBDuration: the XML form with unit names, its refusals, and equality.
#include "HBFoundation/ValueTypes/HBDuration.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Ref<HBDuration> duration(double amount, HBDurationUnit unit) { return HBDuration::alloc()->initWithAmountUnit(amount, unit); }

Ref<NSXMLElement> element(const char* xml) {
  return NSXMLDocument::alloc()->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)->rootElement();
}

TEST(HBDuration, WritesAmountAndPluralUnitAndReadsBack) {
  struct Row {
    Ref<HBDuration> duration;
    const char* xml;
  };
  const Row rows[] = {
      {duration(2.5, HBDurationUnitWeek), R"(<duration amount="2.5" unit="weeks"/>)"},
      {duration(3, HBDurationUnitDay), R"(<duration amount="3" unit="days"/>)"},
      {duration(0, HBDurationUnitNone), R"(<duration amount="0" unit="none"/>)"},
      {duration(-1, HBDurationUnitSecond), R"(<duration amount="-1" unit="seconds"/>)"},
      {duration(1, HBDurationUnitQuarter), R"(<duration amount="1" unit="quarters"/>)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    const Ref<NSXMLElement> written = row.duration->XMLElementWithNameCoder(QString(), nullptr);
    EXPECT_EQ(written->XMLString(), QString::fromUtf8(row.xml));
    Ref<NSError> error;
    const Id read = HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(written, &error);
    EXPECT_TRUE(NS::isEqual(read, row.duration)) << NS::description(error).toStdString();
  }
}

TEST(HBDuration, ReadsATableOfElements) {
  struct Row {
    const char* name;
    const char* xml;
    Ref<HBDuration> expected;  // nil: refused
    int64_t code;
  };
  const Row rows[] = {
      {"EmptyUnitIsNone", R"(<duration amount="4" unit=""/>)", duration(4, HBDurationUnitNone), 0},
      {"AmountNotANumber", R"(<duration amount="many" unit="days"/>)", duration(0, HBDurationUnitDay), 0},
      {"OtherElementName", R"(<lag amount="1" unit="hours"/>)", duration(1, HBDurationUnitHour), 0},
      {"CapitalisedUnit", R"(<duration amount="1" unit="Days"/>)", nullptr, NSFormattingError},
      {"SingularUnit", R"(<duration amount="1" unit="day"/>)", nullptr, NSFormattingError},
      {"NoUnit", R"(<duration amount="1"/>)", nullptr, 32},
      {"NoAmount", R"(<duration unit="days"/>)", nullptr, 32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<HBDuration> read = HBDuration::alloc()->initWithXMLElementCoderError(element(row.xml), nullptr, &error);
    if (row.expected) {
      EXPECT_TRUE(NS::isEqual(read, row.expected)) << NS::description(error).toStdString();
      continue;
    }
    EXPECT_FALSE(read);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), row.code);
    if (row.code == 32) {
      EXPECT_EQ(error->domain(), HBErrorDomain.string());
      EXPECT_TRUE(error->localizedDescription().startsWith(u"Invalid duration XML element: "_qs));
    }
  }
}

TEST(HBDuration, EqualityIsExact) {
  EXPECT_TRUE(NS::isEqual(duration(1.5, HBDurationUnitDay), duration(1.5, HBDurationUnitDay)));
  EXPECT_EQ(duration(1.5, HBDurationUnitDay)->hash(), duration(1.5, HBDurationUnitDay)->hash());
  EXPECT_FALSE(NS::isEqual(duration(1.5, HBDurationUnitDay), duration(1.5, HBDurationUnitWeek)));
  EXPECT_FALSE(NS::isEqual(duration(1.5, HBDurationUnitDay), duration(1.5000001, HBDurationUnitDay)));
  EXPECT_FALSE(NS::isEqual(duration(NAN, HBDurationUnitDay), duration(NAN, HBDurationUnitDay)));
  const Ref<HBDuration> d = duration(2, HBDurationUnitMonth);
  EXPECT_EQ(d->copy(), Id(d));
}

TEST(HBDurationUnit, NamesEveryUnit) {
  EXPECT_EQ(HB::unlocalizedNameOfDurationUnit(HBDurationUnitNone, false), u"none"_qs);
  EXPECT_EQ(HB::unlocalizedNameOfDurationUnit(HBDurationUnitMinute, false), u"minute"_qs);
  EXPECT_EQ(HB::unlocalizedNameOfDurationUnit(HBDurationUnitYear, true), u"years"_qs);
  EXPECT_TRUE(HB::unlocalizedNameOfDurationUnit(9, true).isNull());
  EXPECT_TRUE(HB::unlocalizedNameOfDurationUnit(-1, false).isNull());
}

}  // namespace
