// The system's value transformers (HBArrayWithoutNulls, HBBooleanToString, HBFileSizeToString,
// HBGreaterThanZero, HBAttributedStringToData, HBSecureUnarchiveFromDataTransformer):
// registration and transformations.
#include "HBFoundation/ValueTypes/HBArrayWithoutNulls.h"
#include "HBFoundation/ValueTypes/HBAttributedStringToData.h"
#include "HBFoundation/ValueTypes/HBBooleanToString.h"
#include "HBFoundation/ValueTypes/HBFileSizeToString.h"
#include "HBFoundation/ValueTypes/HBGreaterThanZero.h"
#include "HBFoundation/ValueTypes/HBSecureUnarchiveFromDataTransformer.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSAttributedString.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<NSValueTransformer> named(const char* name) {
  return NSValueTransformer::valueTransformerForName(QString::fromUtf8(name));
}

TEST(HBValueTransformers, AreFoundByTheirNames) {
  EXPECT_TRUE(named("HBArrayWithoutNulls").as<HBArrayWithoutNulls>());
  EXPECT_TRUE(named("HBBooleanToString").as<HBBooleanToString>());
  EXPECT_TRUE(named("HBFileSizeToString").as<HBFileSizeToString>());
  EXPECT_TRUE(named("HBGreaterThanZero").as<HBGreaterThanZero>());
  EXPECT_TRUE(named("HBSecureUnarchiveFromDataTransformer").as<HBSecureUnarchiveFromDataTransformer>());
  EXPECT_TRUE(named("HBAttributedStringToData").as<HBAttributedStringToData>());
  EXPECT_TRUE(named("HBAttributedStringToData")->allowsReverseTransformation());
  EXPECT_FALSE(named("HBGreaterThanZero")->allowsReverseTransformation());
  EXPECT_TRUE(named("HBSecureUnarchiveFromDataTransformer")->allowsReverseTransformation());
}

TEST(HBArrayWithoutNulls, DropsNullObjectsOnly) {
  const Id result = named("HBArrayWithoutNulls")->transformedValue(NSArray::of({u"a"_qs, NSNull::null(), u"b"_qs, NSNull::null()}));
  EXPECT_TRUE(NS::isEqual(result, NSArray::of({u"a"_qs, u"b"_qs})));
  EXPECT_TRUE(result.as<NSMutableArray>());
  EXPECT_FALSE(named("HBArrayWithoutNulls")->transformedValue(Id()));
}

TEST(HBBooleanToString, SaysYesOrNo) {
  const Ref<NSValueTransformer> t = named("HBBooleanToString");
  EXPECT_TRUE(NS::isEqual(t->transformedValue(NSNumber::yes()), u"Yes"_qs));
  EXPECT_TRUE(NS::isEqual(t->transformedValue(NS::box(int64_t(0))), u"No"_qs));
  EXPECT_TRUE(NS::isEqual(t->transformedValue(Id()), u"No"_qs));
}

TEST(HBFileSizeToString, PicksTheUnitBySize) {
  struct Row {
    double bytes;
    const char* text;
  };
  const Row rows[] = {{0, "0 Bytes"},       {1023, "1023 Bytes"}, {1024, "1 kB"},
                      {1536, "1 kB"},       {1048575, "1023 kB"}, {1048576, "1.0 MB"},
                      {1572864, "1.5 MB"},  {1073741824, "1024.0 MB"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_TRUE(NS::isEqual(named("HBFileSizeToString")->transformedValue(NS::box(row.bytes)), QString::fromUtf8(row.text)));
  }
}

TEST(HBGreaterThanZero, JudgesTheWholeValue) {
  struct Row {
    Id value;
    int64_t expected;
  };
  const Row rows[] = {{NS::box(int64_t(1)), 1},   {NS::box(int64_t(127)), 1}, {NS::box(int64_t(128)), 1},
                      {NS::box(int64_t(256)), 1}, {NS::box(int64_t(0)), 0},   {NS::box(int64_t(-5)), 0},
                      {NS::box(0.5), 1},          {Id(), 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(NS::description(row.value).toStdString());
    EXPECT_TRUE(NS::isEqual(named("HBGreaterThanZero")->transformedValue(row.value), NS::box(row.expected)));
  }
}

TEST(HBSecureUnarchiveFromDataTransformer, ArchivesForwardAndUnarchivesBack) {
  const Ref<NSValueTransformer> t = named("HBSecureUnarchiveFromDataTransformer");
  const Ref<NSDictionary> value = NSDictionary::of({{u"link"_qs, NSURL::URLWithString(u"file:///tmp/a"_qs)}, {u"n"_qs, NS::box(int64_t(3))}});
  const Id data = t->transformedValue(value);
  ASSERT_TRUE(data.as<NSData>());
  EXPECT_TRUE(NS::isEqual(t->reverseTransformedValue(data), value));
  EXPECT_FALSE(t->transformedValue(Id()));
  EXPECT_FALSE(t->reverseTransformedValue(Id()));
  EXPECT_FALSE(t->transformedValue(Id(NSObject::alloc()->init())));       // no coding: nil, logged
  EXPECT_FALSE(t->reverseTransformedValue(NSData::dataWithData("bplist00")));  // damaged: nil, logged
}

TEST(HBAttributedStringToData, ArchivesOnlyStringsWithAttributes) {
  const Ref<NSValueTransformer> t = named("HBAttributedStringToData");
  const Ref<NSAttributedString> plain = NSAttributedString::alloc()->initWithString(u"Gr\u00fc\u00dfe"_qs);
  const Id plainData = t->transformedValue(plain);
  EXPECT_TRUE(NS::isEqual(plainData, NSData::dataWithData(u"Gr\u00fc\u00dfe"_qs.toUtf8())));
  EXPECT_TRUE(NS::isEqual(t->reverseTransformedValue(plainData), plain));

  const Ref<NSDictionary> bold = NSDictionary::of({{u"bold"_qs, NS::box(int64_t(1))}});
  const Ref<NSAttributedString> rich =
      NSAttributedString::alloc()->initWithStringRuns(u"plain bold"_qs, {{NSRange{0, 6}, nullptr}, {NSRange{6, 4}, bold}});
  ASSERT_TRUE(rich->hasAttributes());
  const Ref<NSData> richData = t->transformedValue(rich).as<NSData>();
  ASSERT_TRUE(richData);
  EXPECT_TRUE(richData->data().startsWith("bplist"));
  const Ref<NSAttributedString> back = t->reverseTransformedValue(richData).as<NSAttributedString>();
  EXPECT_TRUE(NS::isEqual(back, rich)) << NS::description(back).toStdString();

  // Text that merely begins like an archive is text.
  const Id lookalike = t->reverseTransformedValue(NSData::dataWithData("bplist"));
  EXPECT_TRUE(NS::isEqual(lookalike, NSAttributedString::alloc()->initWithString(u"bplist"_qs)));
  EXPECT_TRUE(NS::isEqual(t->reverseTransformedValue(NSData::dataWithData("bplist00 and more")),
                          NSAttributedString::alloc()->initWithString(u"bplist00 and more"_qs)));
  EXPECT_FALSE(t->transformedValue(Id()));
  EXPECT_FALSE(t->reverseTransformedValue(Id()));
}

}  // namespace
