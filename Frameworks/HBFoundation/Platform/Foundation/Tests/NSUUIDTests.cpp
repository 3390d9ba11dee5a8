// NSUUID: which texts parse, the upper-case text, byte order and equality.
#include "HBFoundation/Platform/Foundation/NSUUID.h"

#include "HBFoundation/Platform/Foundation/NSException.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct ParseRow {
  const char* name;
  const char* text;
  const char* uuidString;  // nullptr: refused
};

class NSUUIDParse : public testing::TestWithParam<ParseRow> {};

TEST_P(NSUUIDParse, AcceptsOnlyTheHyphenatedHexForm) {
  const ParseRow& row = GetParam();
  const Ref<NSUUID> uuid = NSUUID::alloc()->initWithUUIDString(QString::fromUtf8(row.text));
  if (!row.uuidString) {
    EXPECT_FALSE(uuid);
    return;
  }
  ASSERT_TRUE(uuid);
  EXPECT_EQ(uuid->UUIDString().toStdString(), row.uuidString);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NSUUIDParse,
    testing::Values(
        ParseRow{"UpperCase", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        ParseRow{"LowerCaseComesOutUpper", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f",
                 "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        ParseRow{"Nil", "00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        // QUuid alone accepts the next one; the platform does not.
        ParseRow{"Braces", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", nullptr},
        ParseRow{"NoHyphens", "E621E1F8C36C495A93FC0C247A3E6E5F", nullptr},
        ParseRow{"HyphenMoved", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F", nullptr},
        ParseRow{"NotHex", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", nullptr},
        ParseRow{"OneShort", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", nullptr},
        ParseRow{"TrailingText", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", nullptr},
        ParseRow{"LeadingSpace", " E621E1F8-C36C-495A-93FC-0C247A3E6E5F", nullptr},
        ParseRow{"Empty", "", nullptr}),
    [](const testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

TEST(NSUUID, NullStringIsRefused) { EXPECT_FALSE(NSUUID::alloc()->initWithUUIDString(QString())); }

TEST(NSUUID, NewIdentifiersAreRandomVersion4) {
  std::set<QString> seen;
  for (int i = 0; i < 100; ++i) {
    const Ref<NSUUID> uuid = NSUUID::UUID();
    const QString text = uuid->UUIDString();
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(text[14], u'4');                                    // version
    EXPECT_TRUE(QStringLiteral("89AB").contains(text[19]));  // RFC 4122 variant
    EXPECT_TRUE(seen.insert(text).second);
    const Ref<NSUUID> parsed = NSUUID::alloc()->initWithUUIDString(text.toLower());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isEqual(uuid.get()));
    EXPECT_EQ(parsed->hash(), uuid->hash());
  }
}

TEST(NSUUID, BytesRoundTripInTextOrder) {
  const Ref<NSUUID> uuid = NSUUID::alloc()->initWithUUIDString(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_qs);
  uint8_t bytes[16] = {};
  uuid->getUUIDBytes(bytes);
  EXPECT_EQ(bytes[0], 0xE6);
  EXPECT_EQ(bytes[15], 0x5F);
  const Ref<NSUUID> copy = NSUUID::alloc()->initWithUUIDBytes(bytes);
  EXPECT_TRUE(copy->isEqual(uuid.get()));
  EXPECT_EQ(uuid->copy(), Id(uuid));
  EXPECT_EQ(uuid->description(), uuid->UUIDString());
}

TEST(NSUUID, OrderIsByBytesAndAgreesWithEquality) {
  const auto uuid = [](const char* text) { return NSUUID::alloc()->initWithUUIDString(QString::fromUtf8(text)); };
  struct Row {
    const char* a;
    const char* b;
    int order;
  };
  const Row rows[] = {
      {"00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000002", -1},
      // QUuid's own < compares the variant first and would put this pair the other way round.
      {"FFFFFFFF-0000-0000-0000-000000000000", "00000000-0000-0000-8000-000000000000", 1},
      {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
    const Ref<NSUUID> a = uuid(row.a), b = uuid(row.b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->compare(b), row.order);
    EXPECT_EQ(b->compare(a), -row.order);
    EXPECT_EQ(a->isEqual(b.get()), row.order == 0);
    if (row.order == 0) {
      EXPECT_EQ(a->hash(), b->hash());
    }
  }
  EXPECT_THROW(uuid(rows[0].a)->compare(Id()), HB::ExceptionBox);
}

}  // namespace
