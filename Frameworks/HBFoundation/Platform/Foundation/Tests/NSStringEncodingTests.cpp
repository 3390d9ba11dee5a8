// NSStringEncoding: bytes of known texts in each encoding both ways, lossy and failing
// conversions, byte-order marks, the non-lossy ASCII form and percent escapes in an encoding.
#include "HBFoundation/Platform/Foundation/NSStringEncoding.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<uint8_t> values) {
  QByteArray data;
  for (uint8_t value : values) data += char(value);
  return data;
}

TEST(NSStringEncoding, KnownTextsConvertBothWays) {
  struct Row {
    const char* name;
    NSStringEncoding encoding;
    QString text;
    QByteArray data;
  };
  const Row rows[] = {
      {"Ascii", NSASCIIStringEncoding, u"Plan 7"_qs, QByteArray("Plan 7")},
      {"Utf8", NSUTF8StringEncoding, u"Ärger €𝄞"_qs,
       bytes({0xC3, 0x84, 'r', 'g', 'e', 'r', ' ', 0xE2, 0x82, 0xAC, 0xF0, 0x9D, 0x84, 0x9E})},
      {"Latin1", NSISOLatin1StringEncoding, u"Grüße"_qs, bytes({'G', 'r', 0xFC, 0xDF, 'e'})},
      {"Windows1252Euro", NSWindowsCP1252StringEncoding, u"5 €"_qs, bytes({'5', ' ', 0x80})},
      {"Windows1251", NSWindowsCP1251StringEncoding, u"Да"_qs, bytes({0xC4, 0xE0})},
      {"MacRoman", NSMacOSRomanStringEncoding, u"é"_qs, bytes({0x8E})},
      {"Latin2", NSISOLatin2StringEncoding, u"ł"_qs, bytes({0xB3})},
      {"JapaneseEUC", NSJapaneseEUCStringEncoding, u"日本"_qs, bytes({0xC6, 0xFC, 0xCB, 0xDC})},
      {"ShiftJIS", NSShiftJISStringEncoding, u"日本"_qs, bytes({0x93, 0xFA, 0x96, 0x7B})},
      {"Utf16BigEndian", NSUTF16BigEndianStringEncoding, u"aé"_qs, bytes({0x00, 'a', 0x00, 0xE9})},
      {"Utf16LittleEndian", NSUTF16LittleEndianStringEncoding, u"aé"_qs, bytes({'a', 0x00, 0xE9, 0x00})},
      {"Utf16WritesMark", NSUTF16StringEncoding, u"a"_qs, bytes({0xFF, 0xFE, 'a', 0x00})},
      {"Utf32WritesMark", NSUTF32StringEncoding, u"a"_qs, bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0})},
      {"Utf32BigEndian", NSUTF32BigEndianStringEncoding, u"𝄞"_qs, bytes({0x00, 0x01, 0xD1, 0x1E})},
      {"NonLossyAscii", NSNonLossyASCIIStringEncoding, u"a\\é\n"_qs, QByteArray("a\\\\\\u00e9\n")},
      {"CoreFoundationLatin9", NS::stringEncodingFromCFStringEncoding(0x020F), u"€"_qs, bytes({0xA4})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NS::dataUsingEncoding(row.text, row.encoding), row.data);
    EXPECT_EQ(NS::stringWithDataEncoding(row.data, row.encoding), row.text);
    EXPECT_TRUE(NS::isStringEncodingSupported(row.encoding));
  }
}

TEST(NSStringEncoding, CharactersMissingFromTheEncodingFailUnlessLossy) {
  EXPECT_TRUE(NS::dataUsingEncoding(u"née"_qs, NSASCIIStringEncoding).isNull());
  EXPECT_FALSE(NS::canBeConvertedToEncoding(u"née"_qs, NSASCIIStringEncoding));
  EXPECT_TRUE(NS::canBeConvertedToEncoding(u"née"_qs, NSISOLatin1StringEncoding));
  // No "best fit" letter: the platform writes "?" for what the encoding lacks.
  EXPECT_EQ(NS::dataUsingEncodingAllowLossyConversion(u"née €"_qs, NSASCIIStringEncoding, true), QByteArray("n?e ?"));
  EXPECT_EQ(NS::dataUsingEncodingAllowLossyConversion(u"Ω"_qs, NSISOLatin1StringEncoding, true), QByteArray("?"));

  // Empty text is empty bytes, not a failure; empty bytes are the empty string.
  EXPECT_FALSE(NS::dataUsingEncoding(u""_qs, NSUTF8StringEncoding).isNull());
  EXPECT_EQ(NS::stringWithDataEncoding(QByteArray(""), NSUTF8StringEncoding), u""_qs);
  EXPECT_FALSE(NS::stringWithDataEncoding(QByteArray(""), NSUTF8StringEncoding).isNull());
  EXPECT_TRUE(NS::dataUsingEncoding(QString(), NSUTF8StringEncoding).isNull());
}

TEST(NSStringEncoding, InvalidBytesGiveNoString) {
  struct Row {
    const char* name;
    NSStringEncoding encoding;
    QByteArray data;
  };
  const Row rows[] = {
      {"Utf8Truncated", NSUTF8StringEncoding, bytes({'a', 0xC3})},
      {"Utf8Overlong", NSUTF8StringEncoding, bytes({0xC0, 0xAF})},
      {"Utf8LoneContinuation", NSUTF8StringEncoding, bytes({0x80})},
      {"AsciiHighByte", NSASCIIStringEncoding, bytes({'a', 0xE9})},
      {"Utf16OddLength", NSUTF16BigEndianStringEncoding, bytes({0x00, 'a', 0x00})},
      {"NonLossyBadEscape", NSNonLossyASCIIStringEncoding, QByteArray("\\uZZZZ")},
      {"NoConverterNextstep", NSNEXTSTEPStringEncoding, QByteArray("abc")},
      {"UnknownNumber", NSStringEncoding(99), QByteArray("abc")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(NS::stringWithDataEncoding(row.data, row.encoding).isNull());
  }
  EXPECT_FALSE(NS::isStringEncodingSupported(NSNEXTSTEPStringEncoding));
  // Latin 1 has a character for every byte, so any bytes read.
  EXPECT_EQ(NS::stringWithDataEncoding(bytes({0xE9, 0x80}), NSISOLatin1StringEncoding), u"é\u0080"_qs);
}

TEST(NSStringEncoding, UnmarkedUnicodeReadsAMarkAndDefaultsToBigEndian) {
  EXPECT_EQ(NS::stringWithDataEncoding(bytes({0xFE, 0xFF, 0x00, 'a'}), NSUTF16StringEncoding), u"a"_qs);
  EXPECT_EQ(NS::stringWithDataEncoding(bytes({0xFF, 0xFE, 'a', 0x00}), NSUTF16StringEncoding), u"a"_qs);
  EXPECT_EQ(NS::stringWithDataEncoding(bytes({0x00, 'a', 0x00, 'b'}), NSUTF16StringEncoding), u"ab"_qs);
  EXPECT_EQ(NS::stringWithDataEncoding(bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'a'}), NSUTF32StringEncoding), u"a"_qs);
  // A written text reads back whatever its characters.
  const QString text = u"Zeile 1\n日本 𝄞 ü"_qs;
  for (NSStringEncoding encoding : {NSUTF16StringEncoding, NSUTF32StringEncoding, NSNonLossyASCIIStringEncoding}) {
    SCOPED_TRACE(encoding);
    EXPECT_EQ(NS::stringWithDataEncoding(NS::dataUsingEncoding(text, encoding), encoding), text);
  }
}

TEST(NSStringEncoding, PercentEscapesAreReadAsBytesOfTheEncoding) {
  EXPECT_EQ(NS::stringByReplacingPercentEscapesUsingEncoding(u"a%20b%C3%A9"_qs, NSUTF8StringEncoding), u"a bé"_qs);
  EXPECT_EQ(NS::stringByReplacingPercentEscapesUsingEncoding(u"%E9t%E9"_qs, NSISOLatin1StringEncoding), u"été"_qs);
  EXPECT_EQ(NS::stringByReplacingPercentEscapesUsingEncoding(u"%e2%82%ac"_qs, NSUTF8StringEncoding), u"€"_qs);
  EXPECT_EQ(NS::stringByReplacingPercentEscapesUsingEncoding(u"no escapes"_qs, NSUTF8StringEncoding), u"no escapes"_qs);
  EXPECT_TRUE(NS::stringByReplacingPercentEscapesUsingEncoding(u"%E9"_qs, NSUTF8StringEncoding).isNull());
  EXPECT_TRUE(NS::stringByReplacingPercentEscapesUsingEncoding(u"100%"_qs, NSUTF8StringEncoding).isNull());
  EXPECT_TRUE(NS::stringByReplacingPercentEscapesUsingEncoding(u"%zz"_qs, NSUTF8StringEncoding).isNull());
}

TEST(NSStringEncoding, CoreFoundationNumbersMapToThePlatformsOwn) {
  EXPECT_EQ(NS::stringEncodingFromCFStringEncoding(0x08000100), NSUTF8StringEncoding);
  EXPECT_EQ(NS::stringEncodingFromCFStringEncoding(0x0500), NSWindowsCP1252StringEncoding);
  EXPECT_EQ(NS::stringEncodingFromCFStringEncoding(0x0000), NSMacOSRomanStringEncoding);
  EXPECT_EQ(NS::stringEncodingFromCFStringEncoding(0x0A02), NSStringEncoding(0x80000A02));
  EXPECT_EQ(NS::stringEncodingFromCFStringEncoding(kCFStringEncodingInvalidId), NSStringEncoding(0));
  EXPECT_EQ(NS::cfStringEncodingFromStringEncoding(NSISOLatin1StringEncoding), 0x0201U);
  EXPECT_EQ(NS::cfStringEncodingFromStringEncoding(NSUTF16BigEndianStringEncoding), 0x10000100U);
  EXPECT_EQ(NS::cfStringEncodingFromStringEncoding(NSStringEncoding(99)), kCFStringEncodingInvalidId);
  EXPECT_EQ(NS::localizedNameOfStringEncoding(NSUTF8StringEncoding), u"Unicode (UTF-8)"_qs);
}

}  // namespace
