// NSString(HBExtensions): URL escaping in an encoding, unescaping, query text read back into
// dictionaries, and the query-component escaping that keeps reserved characters in values.
#include "HBFoundation/Extensions/NSString-HBExtensions.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

QStringList valuesFor(const Ref<NSDictionary>& dictionary, const QString& key) {
  QStringList values;
  const Ref<NSArray> array = dictionary->objectForKey(key).as<NSArray>();
  if (!array) return values;
  for (const Id& value : *array) values += value.as<NSString>()->string();
  return values;
}

TEST(NSStringHBExtensionsURLs, EscapingLeavesURLCharactersAndEscapesPlus) {
  struct Row {
    const char* name;
    QString text;
    NSStringEncoding encoding;
    QString expected;
  };
  const Row rows[] = {
      {"UnreservedAndReservedStay", u"a-b_c.d!e~f*g'h(i)j;k/l?m:n@o&p=q$r,s#t"_qs, NSUTF8StringEncoding,
       u"a-b_c.d!e~f*g'h(i)j;k/l?m:n@o&p=q$r,s#t"_qs},
      {"PlusIsEscaped", u"1+1"_qs, NSUTF8StringEncoding, u"1%2B1"_qs},
      {"PercentIsEscaped", u"100%"_qs, NSUTF8StringEncoding, u"100%25"_qs},
      {"Space", u"a b"_qs, NSUTF8StringEncoding, u"a%20b"_qs},
      {"Unsafe", u"<\"{|}\\^`>[]"_qs, NSUTF8StringEncoding, u"%3C%22%7B%7C%7D%5C%5E%60%3E%5B%5D"_qs},
      {"Utf8Bytes", u"Grüße €"_qs, NSUTF8StringEncoding, u"Gr%C3%BC%C3%9Fe%20%E2%82%AC"_qs},
      {"Latin1Bytes", u"Grüße"_qs, NSISOLatin1StringEncoding, u"Gr%FC%DFe"_qs},
      {"SurrogatePair", u"𝄞"_qs, NSUTF8StringEncoding, u"%F0%9D%84%9E"_qs},
      {"Empty", u""_qs, NSUTF8StringEncoding, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringByURLEscapingWithEncoding(row.text, row.encoding), row.expected);
  }
  // A character the encoding cannot hold cannot be escaped in it.
  EXPECT_TRUE(HB::stringByURLEscapingWithEncoding(u"€"_qs, NSISOLatin1StringEncoding).isNull());
  EXPECT_TRUE(HB::stringByURLEscapingWithEncoding(QString(), NSUTF8StringEncoding).isNull());
}

TEST(NSStringHBExtensionsURLs, UnescapingReadsPlusAsSpaceFirst) {
  EXPECT_EQ(HB::stringByURLUnescapingWithEncoding(u"a+b%2Bc"_qs, NSUTF8StringEncoding), u"a b+c"_qs);
  EXPECT_EQ(HB::stringByURLUnescapingWithEncoding(u"Gr%FC%DFe"_qs, NSISOLatin1StringEncoding), u"Grüße"_qs);
  EXPECT_EQ(HB::stringByURLUnescapingWithEncoding(u"Gr%C3%BC%C3%9Fe"_qs, NSUTF8StringEncoding), u"Grüße"_qs);
  EXPECT_TRUE(HB::stringByURLUnescapingWithEncoding(u"Gr%FCe"_qs, NSUTF8StringEncoding).isNull());
  EXPECT_TRUE(HB::stringByURLUnescapingWithEncoding(u"50%"_qs, NSUTF8StringEncoding).isNull());
  // Escaping and unescaping in one encoding give the text back.
  for (const QString& text : {u"a+b c%d&e=f"_qs, u"日本 ü 𝄞"_qs}) {
    EXPECT_EQ(HB::stringByURLUnescapingWithEncoding(HB::stringByURLEscapingWithEncoding(text, NSUTF8StringEncoding),
                                                    NSUTF8StringEncoding),
              text);
  }
}

TEST(NSStringHBExtensionsURLs, QueryTextGivesValuesPerNameInOrder) {
  const Ref<NSDictionary> query = HB::queryDictionaryWithEncoding(u"a=1&b&a=2&c=x=y"_qs, NSUTF8StringEncoding);
  ASSERT_TRUE(query);
  EXPECT_EQ(query->count(), 2u);
  EXPECT_EQ(valuesFor(query, u"a"_qs), (QStringList{u"1"_qs, u"2"_qs}));
  EXPECT_EQ(valuesFor(query, u"b"_qs), QStringList{u""_qs});
  EXPECT_FALSE(query->objectForKey(u"c"_qs));
  EXPECT_TRUE(query->objectForKey(u"a"_qs).as<NSMutableArray>());

  const Ref<NSDictionary> escaped =
      HB::queryDictionaryWithEncoding(u"&&na+me=Gr%C3%BC%C3%9Fe+Welt&bad=%ZZ&%ZZ=skipped&=empty"_qs, NSUTF8StringEncoding);
  EXPECT_EQ(valuesFor(escaped, u"na me"_qs), QStringList{u"Grüße Welt"_qs});
  EXPECT_EQ(valuesFor(escaped, u"bad"_qs), QStringList{u""_qs});  // an undecodable value counts as empty
  EXPECT_EQ(valuesFor(escaped, u""_qs), QStringList{u"empty"_qs});
  EXPECT_EQ(escaped->count(), 3u);  // the part whose name cannot be decoded is skipped

  EXPECT_FALSE(HB::queryDictionaryWithEncoding(u""_qs, NSUTF8StringEncoding));
  EXPECT_FALSE(HB::queryDictionaryWithEncoding(QString(), NSUTF8StringEncoding));
}

TEST(NSStringHBExtensionsURLs, EscapedQueryComponentsRoundTripWhateverTheyHold) {
  struct Row {
    const char* name;
    QString key, value;
    NSStringEncoding encoding;
  };
  const Row rows[] = {
      {"Ampersand", u"a&b"_qs, u"fish & chips"_qs, NSUTF8StringEncoding},
      {"Equals", u"x=y"_qs, u"1+1=2"_qs, NSUTF8StringEncoding},
      {"Plus", u"c++"_qs, u"+49 30 1234"_qs, NSUTF8StringEncoding},
      {"Percent", u"rate%"_qs, u"%20 is a space"_qs, NSUTF8StringEncoding},
      {"NonAscii", u"Straße"_qs, u"日本語 𝄞 €"_qs, NSUTF8StringEncoding},
      {"NonAsciiLatin1", u"Größe"_qs, u"ß & ü = ?"_qs, NSISOLatin1StringEncoding},
      {"ReservedMix", u"?/:@"_qs, u"#;,$!'()*"_qs, NSUTF8StringEncoding},
      {"EmptyValue", u"flag"_qs, u""_qs, NSUTF8StringEncoding},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString key = HB::stringByURLEscapingQueryComponent(row.key, row.encoding);
    const QString value = HB::stringByURLEscapingQueryComponent(row.value, row.encoding);
    EXPECT_FALSE(key.contains(u'&') || key.contains(u'=') || key.contains(u'+'));
    EXPECT_FALSE(value.contains(u'&') || value.contains(u'=') || value.contains(u'+'));
    const QString text = u"first=1&"_qs + key + u'=' + value + u"&last=2"_qs;
    const Ref<NSDictionary> query = HB::queryDictionaryWithEncoding(text, row.encoding);
    ASSERT_TRUE(query) << text.toStdString();
    EXPECT_EQ(valuesFor(query, row.key), QStringList{row.value}) << text.toStdString();
    EXPECT_EQ(valuesFor(query, u"last"_qs), QStringList{u"2"_qs});
  }
  // What the query-allowed set lets through stays readable.
  EXPECT_EQ(HB::stringByURLEscapingQueryComponent(u"a/b?c:d@e-f.g_h~i"_qs), u"a/b?c:d@e-f.g_h~i"_qs);
  EXPECT_EQ(HB::stringByURLEscapingQueryComponent(u"a&b=c+d e"_qs), u"a%26b%3Dc%2Bd%20e"_qs);
  EXPECT_TRUE(HB::stringByURLEscapingQueryComponent(u"日本"_qs, NSISOLatin1StringEncoding).isNull());
}

}  // namespace
