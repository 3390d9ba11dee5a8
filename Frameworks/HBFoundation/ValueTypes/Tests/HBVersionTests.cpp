// HBVersion: which texts parse and how, the written form, and that order, equality and hash
// agree.
#include "HBFoundation/ValueTypes/HBVersion.h"

#include "HBFoundation/Errors/HBErrorComponents.h"

#include "HBFoundation/Platform/Foundation/NSError.h"

#include <gtest/gtest.h>

#include <array>

namespace {

Ref<HBVersion> version(int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  return HBVersion::alloc()->initWithMajorMinorRevisionBuild(a, b, c, d);
}

TEST(HBVersion, ParsesOneToFourPieces) {
  const struct {
    const char* text;
    std::array<int32_t, 4> parts;
  } rows[] = {
      {"8", {8, 0, 0, 0}},
      {"8.1", {8, 1, 0, 0}},
      {"8.1.2", {8, 1, 2, 0}},
      {"8.1.2.77", {8, 1, 2, 77}},
      {"1.2.x", {1, 2, 0, 0}},        // only the number of pieces is checked
      {"abc", {0, 0, 0, 0}},
      {" 3.-4", {3, -4, 0, 0}},       // white space and sign as the platform's integer reading
      {"1.2beta", {1, 2, 0, 0}},
      {"99999999999.1", {INT32_MAX, 1, 0, 0}},  // saturates like intValue
      {"...", {0, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Ref<NSError> error;
    const Ref<HBVersion> parsed = HBVersion::alloc()->initWithStringRepresentationError(QString::fromUtf8(row.text), &error);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(error);
    EXPECT_EQ((std::array<int32_t, 4>{parsed->major(), parsed->minor(), parsed->revision(), parsed->build()}), row.parts);
  }
}

TEST(HBVersion, RefusesEmptyTextAndMoreThanFourPieces) {
  for (const QString& text : {u""_qs, QString(), u"1.2.3.4.5"_qs, u"...."_qs}) {
    SCOPED_TRACE(text.toStdString());
    Ref<NSError> error;
    EXPECT_FALSE(HBVersion::alloc()->initWithStringRepresentationError(text, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), HBErrorDomain);
    EXPECT_EQ(error->code(), 33);
    EXPECT_EQ(error->localizedDescription(), u"Invalid version string: "_qs + (text.isNull() ? u""_qs : text));
    EXPECT_FALSE(HBVersion::versionFromString(text));
  }
}

TEST(HBVersion, WritesTrailingPartsOnlyWhenPositive) {
  const struct {
    Ref<HBVersion> version;
    const char* text;
  } rows[] = {
      {HBVersion::versionFromString(u"2.0"_qs), "2"},
      {HBVersion::versionFromString(u"2.0.1"_qs), "2.0.1"},
      {version(1, 0, 3), "1.0.3"},
      {version(1, 0, 0, 5), "1.0.0.5"},
      {version(1), "1"},
      {version(3, -1), "3"},  // a negative part counts as absent
      {version(1, 2, -1, 0), "1.2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    ASSERT_TRUE(row.version);
    EXPECT_EQ(row.version->stringRepresentation(), QString::fromUtf8(row.text));
  }
  EXPECT_EQ(version(1, 2)->description(), u"<HBVersion 1.2>"_qs);
}

// compare, its mirror, isEqual and hash from one table.
TEST(HBVersion, OrderEqualityAndHashAgree) {
  const struct {
    Ref<HBVersion> a, b;
    int order;
  } rows[] = {
      {version(1, 9), version(1, 10), -1},  // parts are numbers, not text
      {version(1, 2), HBVersion::versionFromString(u"1.2.0.0"_qs), 0},
      {version(2), version(1, 99, 99, 99), 1},
      {version(3, -1), version(3), -1},     // a negative part compares as its value
      {version(1, 2, 3, 4), version(1, 2, 3, 5), -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.a->stringRepresentation().toStdString() + " vs " + row.b->stringRepresentation().toStdString());
    EXPECT_EQ(row.a->compare(row.b), row.order);
    EXPECT_EQ(row.b->compare(row.a), -row.order);
    EXPECT_EQ(row.a->isEqual(row.b.get()), row.order == 0);
    if (row.order == 0) EXPECT_EQ(row.a->hash(), row.b->hash());
  }
  EXPECT_EQ(version(1, 2, 3, 4)->hash(), uint64_t(((1 * 37 + 2) * 37 + 3) * 37 + 4));
  const Ref<HBVersion> v = version(5);
  EXPECT_EQ(v->copy(), Id(v));
}

}  // namespace
