// NSPropertyListSerialization: XML and binary round trips, the OpenStep reader, malformed input.
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace {

Id read(const QByteArray& data, NSPropertyListFormat* format = nullptr, Ref<NSError>* error = nullptr,
        NSPropertyListMutabilityOptions options = NSPropertyListImmutable) {
  return NSPropertyListSerialization::propertyListWithDataOptionsFormatError(data, options, format, error);
}

QByteArray write(const Id& plist, NSPropertyListFormat format, Ref<NSError>* error = nullptr) {
  return NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(plist, format, 0, error);
}

Ref<NSDictionary> sampleTree() {
  return NSDictionary::of({
      {u"name"_qs, u"Grüße “quoted” <&>"_qs},
      {u"count"_qs, NS::box(int64_t(42))},
      {u"negative"_qs, NS::box(int64_t(-7))},
      {u"large"_qs, NS::box(int64_t(INT64_MAX))},
      {u"ratio"_qs, NS::box(0.1)},
      {u"whole"_qs, NS::box(3.0)},  // a real that happens to be whole stays a real
      {u"flag"_qs, NSNumber::yes()},
      {u"off"_qs, NSNumber::no()},
      {u"empty"_qs, u""_qs},
      {u"when"_qs, NSDate::dateWithTimeIntervalSinceReferenceDate(-86400.0 * 365)},  // whole seconds: XML keeps no fraction
      {u"bytes"_qs, NSData::dataWithData(QByteArray("\x00\x01\xFFplist", 8))},
      {u"noBytes"_qs, NSData::dataWithData(QByteArray(""))},
      {u"list"_qs, NSArray::of({u"a"_qs, NS::box(int64_t(1)), NSArray::array(), NSDictionary::dictionary()})},
      {u"nested"_qs, NSDictionary::of({{u"inner"_qs, NSArray::of({NSNumber::no()})}})},
  });
}

class PropertyListRoundTrip : public testing::TestWithParam<NSPropertyListFormat> {};

TEST_P(PropertyListRoundTrip, KeepsValuesAndKindsOfNumbers) {
  Ref<NSError> error;
  const QByteArray data = write(sampleTree(), GetParam(), &error);
  ASSERT_FALSE(data.isNull()) << NS::description(error).toStdString();
  NSPropertyListFormat format = NSPropertyListOpenStepFormat;
  const Id back = read(data, &format, &error);
  ASSERT_TRUE(back) << NS::description(error).toStdString();
  EXPECT_EQ(format, GetParam());
  EXPECT_TRUE(NS::isEqual(back, sampleTree())) << back->description().toStdString();

  // isEqual is numeric across kinds (@YES == @1), so check the kinds one by one.
  const Ref<NSDictionary> dictionary = back.as<NSDictionary>();
  EXPECT_EQ(dictionary->objectForKey(u"flag"_qs).as<NSNumber>()->kind(), NSNumber::KindBool);
  EXPECT_EQ(dictionary->objectForKey(u"count"_qs).as<NSNumber>()->kind(), NSNumber::KindInt64);
  EXPECT_EQ(dictionary->objectForKey(u"whole"_qs).as<NSNumber>()->kind(), NSNumber::KindDouble);
  EXPECT_EQ(dictionary->objectForKey(u"ratio"_qs).as<NSNumber>()->doubleValue(), 0.1);
  EXPECT_EQ(dictionary->objectForKey(u"negative"_qs).as<NSNumber>()->longLongValue(), -7);
  EXPECT_FALSE(dictionary.as<NSMutableDictionary>());  // immutable unless asked
}

TEST_P(PropertyListRoundTrip, WritesTheSameBytesWhateverTheInsertionOrder) {
  Ref<NSMutableDictionary> first = NSMutableDictionary::dictionary();
  Ref<NSMutableDictionary> second = NSMutableDictionary::dictionary();
  const QString keys[] = {u"zeta"_qs, u"alpha"_qs, u"Mid"_qs, u"beta"_qs, u"ähnlich"_qs};
  for (const QString& key : keys) first->setObjectForKey(key, key);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) second->setObjectForKey(*it, *it);
  EXPECT_EQ(write(first, GetParam()), write(second, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListRoundTrip,
                         testing::Values(NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0),
                         [](const auto& info) { return info.param == NSPropertyListXMLFormat_v1_0 ? "XML" : "Binary"; });

TEST(NSPropertyListSerialization, DatesKeepFractionsInBinaryAndStayWithinLibplistsRange) {
  const Id precise = NSArray::of({NSDate::dateWithTimeIntervalSinceReferenceDate(123.25)});
  const Id back = read(write(precise, NSPropertyListBinaryFormat_v1_0));
  ASSERT_TRUE(back);
  EXPECT_EQ(back.as<NSArray>()->firstObject().as<NSDate>()->timeIntervalSinceReferenceDate(), 123.25);
  const Id fromXML = read(write(precise, NSPropertyListXMLFormat_v1_0));
  ASSERT_TRUE(fromXML);
  EXPECT_EQ(fromXML.as<NSArray>()->firstObject().as<NSDate>()->timeIntervalSinceReferenceDate(), 123.0);

  Ref<NSError> error;
  EXPECT_TRUE(write(NSArray::of({NSDate::distantFuture()}), NSPropertyListXMLFormat_v1_0, &error).isNull());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSPropertyListWriteInvalidError);
}

TEST(NSPropertyListSerialization, XMLWritesEachRealInItsShortestExactText) {
  const double values[] = {0.1, -0.99, 0.1 + 0.2, 1.0 / 3, 1e100, 5e-324, 3.0};
  Ref<NSMutableArray> reals = NSMutableArray::array();
  for (double v : values) reals->addObject(NS::box(v));
  reals->addObject(u"<real>0.10000000000000001</real>"_qs);  // text is escaped and left alone
  const QByteArray data = write(reals, NSPropertyListXMLFormat_v1_0);
  for (const char* text : {"<real>0.1</real>", "<real>-0.99</real>", "<real>0.30000000000000004</real>",
                           "<real>0.3333333333333333</real>", "<real>1e+100</real>", "<real>5e-324</real>",
                           "<real>3</real>", "&lt;real&gt;0.10000000000000001&lt;/real&gt;"}) {
    EXPECT_TRUE(data.contains(text)) << text << "\n" << data.toStdString();
  }
  const Ref<NSArray> back = read(data).as<NSArray>();
  ASSERT_TRUE(back);
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(back->objectAtIndex(i).as<NSNumber>()->doubleValue(), values[i]) << i;
    EXPECT_EQ(back->objectAtIndex(i).as<NSNumber>()->kind(), NSNumber::KindDouble) << i;
  }
}

TEST(NSPropertyListSerialization, XMLWriterSortsKeys) {
  const QByteArray xml = write(NSDictionary::of({{u"b"_qs, u"2"_qs}, {u"a"_qs, u"1"_qs}, {u"C"_qs, u"3"_qs}}),
                               NSPropertyListXMLFormat_v1_0);
  const qsizetype c = xml.indexOf("<key>C</key>"), a = xml.indexOf("<key>a</key>"), b = xml.indexOf("<key>b</key>");
  ASSERT_TRUE(c >= 0 && a >= 0 && b >= 0) << xml.toStdString();
  EXPECT_LT(c, a);  // UTF-16 order: capitals first
  EXPECT_LT(a, b);
}

TEST(NSPropertyListSerialization, MutabilityOptionsGiveMutableContainersAndLeaves) {
  const QByteArray xml = write(NSDictionary::of({{u"list"_qs, NSArray::of({u"x"_qs})}}), NSPropertyListXMLFormat_v1_0);
  const Id containers = read(xml, nullptr, nullptr, NSPropertyListMutableContainers);
  ASSERT_TRUE(containers.as<NSMutableDictionary>());
  EXPECT_TRUE(containers.as<NSDictionary>()->objectForKey(u"list"_qs).as<NSMutableArray>());
  EXPECT_FALSE(containers.as<NSDictionary>()->objectForKey(u"list"_qs).as<NSArray>()->firstObject().as<NSMutableString>());
  const Id leaves = read(xml, nullptr, nullptr, NSPropertyListMutableContainersAndLeaves);
  EXPECT_TRUE(leaves.as<NSDictionary>()->objectForKey(u"list"_qs).as<NSArray>()->firstObject().as<NSMutableString>());
}

TEST(NSPropertyListSerialization, RefusesToWriteWhatAPropertyListCannotHold) {
  struct Row {
    const char* name;
    Id plist;
    NSPropertyListFormat format;
  };
  const Row rows[] = {
      {"NSNull", NSArray::of({NSNull::null()}), NSPropertyListXMLFormat_v1_0},
      {"NumberKey", NSDictionary::of({{NS::box(int64_t(1)), u"x"_qs}}), NSPropertyListBinaryFormat_v1_0},
      {"NilRoot", nullptr, NSPropertyListXMLFormat_v1_0},
      {"NulInString", Id(QString(u"a"_qs + QChar(0) + u"b"_qs)), NSPropertyListXMLFormat_v1_0},
      {"OpenStepIsNeverWritten", Id(u"x"_qs), NSPropertyListOpenStepFormat},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_TRUE(write(row.plist, row.format, &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), NSPropertyListWriteInvalidError);
  }
  EXPECT_FALSE(NSPropertyListSerialization::propertyListIsValidForFormat(NSNull::null(), NSPropertyListXMLFormat_v1_0));
  EXPECT_TRUE(NSPropertyListSerialization::propertyListIsValidForFormat(sampleTree(), NSPropertyListBinaryFormat_v1_0));
}

// MARK: Malformed input

TEST(NSPropertyListSerialization, MalformedInputGivesNilAndError3840) {
  const QByteArray binary = write(sampleTree(), NSPropertyListBinaryFormat_v1_0);
  QByteArray corruptOffsets = binary;
  // The trailer's last 8 bytes are the offset-table offset; point it past the end.
  for (qsizetype i = corruptOffsets.size() - 8; i < corruptOffsets.size(); ++i) corruptOffsets[i] = char(0x7F);
  QByteArray deepXML = "<plist>";
  for (int i = 0; i < 100000; ++i) deepXML += "<array>";
  QByteArray deepText;
  for (int i = 0; i < 100000; ++i) deepText += "(";
  struct Row {
    const char* name;
    QByteArray data;
  };
  const Row rows[] = {
      {"BinaryHeaderOnly", "bplist00"},
      {"BinaryTruncated", binary.left(binary.size() / 2)},
      {"BinaryTrailerOutOfRange", corruptOffsets},
      {"XMLUnclosed", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"},
      {"XMLUnknownElement", "<plist><banana/></plist>"},
      {"XMLDeepNesting", deepXML},
      {"TextUnterminatedString", "\"abc"},
      {"TextUnterminatedComment", "a = b; /* never closed"},
      {"TextMissingSemicolon", "a = b"},
      {"TextMissingValue", "a = ;"},
      {"TextNonStringKey", "{ (a) = b; }"},
      {"TextUnclosedDictionary", "{ a = b;"},
      {"TextUnclosedArray", "(a, b"},
      {"TextMissingComma", "(a b)"},
      {"TextJunkAfterValue", "(a) b"},
      {"TextEscapeAtEnd", "\"abc\\"},
      {"TextDeepNesting", deepText},
      {"TextInvalidUTF8", "a = \"\xC3\x28\";"},
      {"TextTruncatedUTF8", "\"abc\xC3"},
      {"TextOddUTF16", QByteArray("\xFF\xFE" "a\0=", 5)},
      {"TextDataOddDigits", "<0fb>"},
      {"TextDataNotHex", "<0fxz>"},
      {"TextDataUnterminated", "( <0f0f"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_FALSE(read(row.data, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    EXPECT_FALSE(error->userInfo()->objectForKey(NSDebugDescriptionErrorKey.string()).as<NSString>() == nullptr);
  }
}

// MARK: OpenStep text

struct TextRow {
  const char* name;
  const char* text;
  const char* expectedDescription;  // the parsed tree rewritten as canonical OpenStep below
};

// A canonical rendering that shows kinds and nesting: strings quoted, sorted keys.
QString canonical(const Id& value) {
  if (auto string = value.as<NSString>()) return u"\""_qs + string->string() + u"\""_qs;
  if (auto data = value.as<NSData>()) return u"<"_qs + QString::fromLatin1(data->data().toHex()) + u">"_qs;
  if (auto array = value.as<NSArray>()) {
    QStringList parts;
    for (const Id& e : *array) parts << canonical(e);
    return u"("_qs + parts.join(u","_qs) + u")"_qs;
  }
  if (auto dictionary = value.as<NSDictionary>()) {
    QStringList parts;
    for (const auto& [k, v] : *dictionary) parts << canonical(k) + u"="_qs + canonical(v) + u";"_qs;
    parts.sort();
    return u"{"_qs + parts.join(QString()) + u"}"_qs;
  }
  return u"?"_qs;
}

class OpenStepText : public testing::TestWithParam<TextRow> {};

TEST_P(OpenStepText, Parses) {
  const TextRow& row = GetParam();
  Ref<NSError> error;
  NSPropertyListFormat format = NSPropertyListXMLFormat_v1_0;
  const Id value = read(QByteArray(row.text), &format, &error);
  ASSERT_TRUE(value) << NS::description(error).toStdString();
  EXPECT_EQ(format, NSPropertyListOpenStepFormat);
  EXPECT_EQ(canonical(value), QString::fromUtf8(row.expectedDescription));
}

INSTANTIATE_TEST_SUITE_P(Rows, OpenStepText, testing::Values(
    TextRow{"StringsFile", "\"menu.outline.expand.all\" = \"Expand All\";\n\"b\" = \"B\";", "{\"b\"=\"B\";\"menu.outline.expand.all\"=\"Expand All\";}"},
    TextRow{"Comments", "/* header */\n\"a\" = \"1\"; // trailing\n/* before */ \"b\" /* inside */ = \"2\";", "{\"a\"=\"1\";\"b\"=\"2\";}"},
    TextRow{"Escapes", "\"k\" = \"tab\\tline\\nquote\\\" back\\\\ \\U00e9 \\101\";", "{\"k\"=\"tab\tline\nquote\" back\\ é A\";}"},
    TextRow{"UnquotedWords", "key = value.with/odd:chars-1_$+;", "{\"key\"=\"value.with/odd:chars-1_$+\";}"},
    TextRow{"KeyAlone", "\"Cancel\";", "{\"Cancel\"=\"Cancel\";}"},
    TextRow{"LaterEntryWins", "a = 1; a = 2;", "{\"a\"=\"2\";}"},
    TextRow{"NestedBraces", "{ a = { b = (1, 2, ( c ),); }; }", "{\"a\"={\"b\"=(\"1\",\"2\",(\"c\"));};}"},
    TextRow{"ArrayTop", "(de, \"en-GB\")", "(\"de\",\"en-GB\")"},
    TextRow{"EmptyArray", "()", "()"},
    TextRow{"Data", "{ d = <0FbD 77 a0>; e = <>; }", "{\"d\"=<0fbd77a0>;\"e\"=<>;}"},
    TextRow{"EmptyString", "a = \"\"; b = ( \"\" );", "{\"a\"=\"\";\"b\"=(\"\");}"},
    TextRow{"SingleWord", "  hello  ", "\"hello\""},
    TextRow{"SingleQuotes", "'it\\'s'", "\"it's\""},
    TextRow{"Empty", "", "{}"},
    TextRow{"OnlyComment", "// nothing here\n", "{}"},
    TextRow{"UTF8Mark", "\xEF\xBB\xBF" "a = b;", "{\"a\"=\"b\";}"},
    TextRow{"NonASCII", "\"ellipsis.suffix\" = \"…\";", "{\"ellipsis.suffix\"=\"…\";}"}),
    [](const testing::TestParamInfo<TextRow>& info) { return std::string(info.param.name); });

TEST(NSPropertyListSerialization, ReadsUTF16WithEitherByteOrderMark) {
  const QString text = u"\"titel\" = \"Übersicht\";"_qs;
  QByteArray little("\xFF\xFE"), big("\xFE\xFF");
  for (QChar c : text) {
    little.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    big.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  for (const QByteArray& data : {little, big}) {
    const Id value = read(data);
    ASSERT_TRUE(value);
    EXPECT_EQ(NS::description(value.as<NSDictionary>()->objectForKey(u"titel"_qs)), u"Übersicht"_qs);
  }
}

}  // namespace
