// NSUUID(HBExtensions), NSString(NSUUID_HBExtensions): the four text forms, texts they
// refuse, byte order and the host identifier.
#include "HBFoundation/Platform/Foundation/NSUUID.h"

#include "HBFoundation/Extensions/NSString-NSUUID_HBExtensions.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

Ref<NSUUID> uuidWithBytes(std::initializer_list<uint8_t> bytes) {
  uint8_t raw[16] = {};
  std::copy(bytes.begin(), bytes.end(), raw);
  return NSUUID::alloc()->initWithUUIDBytes(raw);
}

TEST(NSUUIDHBExtensions, EveryFormatReadsBackTheSameUUID) {
  for (int i = 0; i < 50; ++i) {
    const Ref<NSUUID> uuid = NSUUID::UUID();
    for (int64_t format : {0, 1, 2, 3}) {
      const QString text = uuid->UUIDStringWithFormat(format);
      SCOPED_TRACE(text.toStdString());
      const int expectedLength[] = {36, 22, 22, 20};
      // A zero four-byte group is written "." and shortens format 3; random UUIDs have none
      // in practice, but the check must not depend on luck.
      if (format != 3 || !text.contains(u'.')) EXPECT_EQ(text.size(), expectedLength[format]);
      const Ref<NSUUID> back = NSUUID::alloc()->initWithUUIDStringFormat(text, format);
      if (format == 3 && text.contains(u'.')) continue;
      ASSERT_TRUE(back);
      EXPECT_TRUE(back->isEqual(uuid.get()));
      EXPECT_TRUE(HB::isUUIDStringWithFormat(text, format));
    }
  }
  EXPECT_FALSE(meta<NSUUID>().UUIDStringWithFormat(1).isEmpty());
}

TEST(NSUUIDHBExtensions, Base64FormsDifferOnlyWhereTheAlphabetsDo) {
  // Bytes whose Base64 holds both "+" and "/".
  const Ref<NSUUID> uuid = uuidWithBytes({0xFB, 0xFF, 0xBF, 0xFB, 0xEF, 0xBE, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const QString standard = uuid->UUIDStringWithFormat(1), safe = uuid->UUIDStringWithFormat(2);
  ASSERT_EQ(standard.size(), 22);
  ASSERT_EQ(safe.size(), 22);
  EXPECT_TRUE(standard.contains(u'+') && standard.contains(u'/'));
  for (qsizetype i = 0; i < 22; ++i) {
    if (standard[i] == u'+') {
      EXPECT_EQ(safe[i], u'-');
    } else if (standard[i] == u'/') {
      EXPECT_EQ(safe[i], u'_');
    } else {
      EXPECT_EQ(safe[i], standard[i]);
    }
  }
  EXPECT_FALSE(NSUUID::alloc()->initWithUUIDStringFormat(standard, 2));  // "+" is not URL-safe
  EXPECT_FALSE(NSUUID::alloc()->initWithUUIDStringFormat(safe, 1));
}

TEST(NSUUIDHBExtensions, RefusesMalformedTexts) {
  const Ref<NSUUID> uuid = uuidWithBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const QString base64 = uuid->UUIDStringWithFormat(1), a85 = uuid->UUIDStringWithFormat(3);
  const struct {
    const char* name;
    QString text;
    int64_t format;
  } rows[] = {
      {"standard with braces", u"{"_qs + uuid->UUIDString() + u"}"_qs, 0},
      {"standard garbage", u"not a uuid"_qs, 0},
      {"base64 too short", base64.left(21), 1},
      {"base64 too long", base64 + u"A"_qs, 1},
      {"base64 with padding", base64.left(20) + u"=="_qs, 1},
      {"base64 non-ASCII", base64.left(21) + u"é"_qs, 1},
      {"base64 bad character", base64.left(21) + u"*"_qs, 2},
      {"ascii85 short", a85.left(19), 3},
      {"ascii85 with dot", a85.left(19) + u"."_qs, 3},
      {"ascii85 non-digit", a85.left(19) + u"\""_qs, 3},
      {"ascii85 non-ASCII", a85.left(19) + u"é"_qs, 3},
      {"null text", QString(), 1},
      {"unknown format", uuid->UUIDString(), 4},
      {"negative format", uuid->UUIDString(), -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(NSUUID::alloc()->initWithUUIDStringFormat(row.text, row.format));
    EXPECT_FALSE(HB::isUUIDStringWithFormat(row.text, row.format));
  }
  EXPECT_EQ(HB::Testing::raisedName([&] { uuid->UUIDStringWithFormat(7); }), NSInvalidArgumentException);
}

TEST(NSUUIDHBExtensions, Ascii85TextsAndByteOrder) {
  EXPECT_TRUE(NSUUID::isASCII85String(u""_qs));
  EXPECT_TRUE(NSUUID::isASCII85String(u"09AZaz!#~"_qs));
  EXPECT_FALSE(NSUUID::isASCII85String(u"ab.c"_qs));
  EXPECT_FALSE(NSUUID::isASCII85String(u"ab\"c"_qs));
  EXPECT_FALSE(NSUUID::isASCII85String(QString(QChar(0))));

  const Ref<NSUUID> low = uuidWithBytes({0x01, 0xFF, 0xFF}), high = uuidWithBytes({0xFF, 0x00});
  EXPECT_EQ(low->hb_compare(high), NSOrderedAscending);  // unsigned bytes: 0xFF is large
  EXPECT_EQ(high->hb_compare(low), NSOrderedDescending);
  EXPECT_EQ(low->hb_compare(uuidWithBytes({0x01, 0xFF, 0xFF})), NSOrderedSame);
}

TEST(NSUUIDHBExtensions, HostIdentifierIsStable) {
  const Ref<NSUUID> host = NSUUID::hostIdentifier();
  if (!host) GTEST_SKIP() << "this machine has no machine ID";
  EXPECT_EQ(NSUUID::hostIdentifier(), host);
}

}  // namespace
