// NSPredicate(HBExtensions): custom formats with typed placeholders and parameter markers,
// and the refusals of placeholders and markers that make no value.
#include "HBFoundation/ValueTypes/HBValuePlaceholder.h"
#include "HBFoundation/ValueTypes/HBVersion.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

TEST(NSPredicateHBExtensions, CountsParameterMarkers) {
  EXPECT_EQ(NSPredicate::numberOfParameterMarkersInString(u"%K == %@ OR %K == %@"_qs), 4u);
  EXPECT_EQ(NSPredicate::numberOfParameterMarkersInString(u"a == 1"_qs), 0u);
  EXPECT_EQ(NSPredicate::numberOfParameterMarkersInString(u"a == \"%d\""_qs), 0u);
}

TEST(NSPredicateHBExtensions, PlaceholdersBecomeValuesInTheirOrder) {
  QString format = u"start > {HBVersion:8.1} AND name == %@"_qs;
  const Ref<NSArray> values =
      NSPredicate::valuesFromCustomFormatStringGivenArguments(format, NSArray::of({Id(u"x"_qs)}));
  EXPECT_EQ(format, u"start > %@ AND name == %@"_qs);
  ASSERT_EQ(NS::count(values), 2u);
  const Ref<HBVersion> version = values->objectAtIndex(0).as<HBVersion>();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major(), 8);
  EXPECT_EQ(version->minor(), 1);
  EXPECT_TRUE(NS::isEqual(values->objectAtIndex(1), Id(u"x"_qs)));

  // A placeholder without text stands for its class; every occurrence is rewritten.
  format = u"kind == {HBValuePlaceholder} OR other == {HBValuePlaceholder}"_qs;
  const Ref<NSArray> classes = NSPredicate::valuesFromCustomFormatStringGivenArguments(format, nullptr);
  EXPECT_EQ(format, u"kind == %@ OR other == %@"_qs);
  ASSERT_EQ(NS::count(classes), 2u);
  EXPECT_EQ(classes->objectAtIndex(0).get(), static_cast<NSObject*>(HBValuePlaceholder::classObject()));

  format = u"a == 1"_qs;
  EXPECT_FALSE(NSPredicate::valuesFromCustomFormatStringGivenArguments(format, nullptr));
  EXPECT_EQ(format, u"a == 1"_qs);
}

TEST(NSPredicateHBExtensions, MakesPredicatesFromCustomFormats) {
  const Ref<NSPredicate> predicate = NSPredicate::predicateWithCustomFormatArgumentArray(
      u"note == {HBValuePlaceholder: due date } AND name == %@"_qs, NSArray::of({Id(u"x"_qs)}));
  ASSERT_TRUE(predicate);
  const Ref<NSDictionary> object =
      NSDictionary::of({{Id(u"name"_qs), Id(u"x"_qs)}, {Id(u"note"_qs), Id(u"y"_qs)}});
  EXPECT_FALSE(predicate->evaluateWithObject(object));  // a placeholder equals no string
  EXPECT_EQ(NSPredicate::predicateWithFormat(u"a == 1 AND b == 2"_qs)->customPredicateFormat(),
            u"a == 1 AND b == 2"_qs);
}

TEST(NSPredicateHBExtensions, RefusesWhatMakesNoValue) {
  struct Row {
    const char* name;
    const char* format;
  };
  const Row rows[] = {
      {"UnknownClass", "a == {HBNoSuchClass:1}"},
      {"ClassNotMadeFromText", "a == {NSArray:1}"},
      {"TextTheClassRefuses", "a == {HBVersion:1.2.3.4.5}"},
      {"MarkerWithoutArgument", "a == %@"},
      {"DoesNotParse", "a == == 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_THROW(NSPredicate::predicateWithCustomFormatArgumentArray(QString::fromUtf8(row.format), nullptr),
                 HB::ExceptionBox);
  }
}

}  // namespace
