// NSURLComponents: rebuilding text unchanged, encoding setters, refused encoded text, query
// items and composition rules.
#include "HBFoundation/Platform/Foundation/NSURLComponents.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSURLQueryItem.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const QString& s) { return s.isNull() ? std::string("(nil)") : s.toStdString(); }

TEST(NSURLComponents, RebuildsTextUnchanged) {
  const char* rows[] = {
      "http://us%20er:p%40ss@Example.com:8080/a/b%20c/?q=1&r#frag",
      "http://[::1]:80/x",
      "file:///tmp/a%2Fb",
      "mailto:someone@example.com",
      "http://h/p?",
      "http://h/p#",
      "ftp://:@h",
      "a/b?x#y",
      "//h",
      "http://h:/",
  };
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    const Ref<NSURLComponents> components = NSURLComponents::componentsWithString(QString::fromUtf8(row));
    ASSERT_TRUE(components);
    EXPECT_EQ(text(components->string()), row);
    EXPECT_EQ(text(components->URL()->absoluteString()), row);
    const Ref<NSURLComponents> copy = components->copy().as<NSURLComponents>();
    EXPECT_TRUE(NS::isEqual(Id(copy), Id(components)));
    EXPECT_NE(copy, components);
  }
  EXPECT_FALSE(NSURLComponents::componentsWithString(u"http://a b"_qs));
  EXPECT_FALSE(NSURLComponents::componentsWithString(QString()));
}

TEST(NSURLComponents, GettersDecodeAndEncodedGettersDoNot) {
  const Ref<NSURLComponents> c =
      NSURLComponents::componentsWithString(u"http://a%40b:p%3Aw@h%2Dx:81/d%2Fe%20f?q=%26%20#%23"_qs);
  ASSERT_TRUE(c);
  EXPECT_EQ(text(c->user()), "a@b");
  EXPECT_EQ(text(c->password()), "p:w");
  EXPECT_EQ(text(c->host()), "h-x");
  EXPECT_EQ(c->port()->longLongValue(), 81);
  EXPECT_EQ(text(c->path()), "/d/e f");
  EXPECT_EQ(text(c->percentEncodedPath()), "/d%2Fe%20f");
  EXPECT_EQ(text(c->query()), "q=& ");
  EXPECT_EQ(text(c->percentEncodedQuery()), "q=%26%20");
  EXPECT_EQ(text(c->fragment()), "#");
}

TEST(NSURLComponents, SettersEncode) {
  const Ref<NSURLComponents> c = NSURLComponents::components();
  c->setScheme(u"https"_qs);
  c->setUser(u"a:b@c"_qs);
  c->setPassword(u"p/w:"_qs);
  c->setHost(u"bücher.de"_qs);
  c->setPort(NSNumber::numberWithInt(8443));
  c->setPath(u"/a b/ä;x"_qs);
  c->setQuery(u"x=1 2&y"_qs);
  c->setFragment(u"f g"_qs);
  EXPECT_EQ(text(c->percentEncodedHost()), "xn--bcher-kva.de");
  EXPECT_EQ(text(c->string()),
            "https://a%3Ab%40c:p%2Fw%3A@xn--bcher-kva.de:8443/a%20b/%C3%A4%3Bx?x=1%202&y#f%20g");
  EXPECT_EQ(text(c->user()), "a:b@c");
  EXPECT_EQ(text(c->path()), "/a b/ä;x");
  c->setHost(u"::1"_qs);
  EXPECT_EQ(text(c->percentEncodedHost()), "[::1]");
  EXPECT_EQ(text(c->host()), "::1");
  c->setHost(QString());
  c->setUser(QString());
  c->setPassword(QString());
  c->setPort(nullptr);
  EXPECT_EQ(text(c->string()), "https:/a%20b/%C3%A4%3Bx?x=1%202&y#f%20g");
}

TEST(NSURLComponents, EncodedSettersRefuseUnencodedText) {
  const Ref<NSURLComponents> c = NSURLComponents::components();
  const std::pair<const char*, std::function<void()>> rows[] = {
      {"path with space", [&] { c->setPercentEncodedPath(u"/a b"_qs); }},
      {"lone percent", [&] { c->setPercentEncodedQuery(u"a=%zz"_qs); }},
      {"hash in fragment", [&] { c->setPercentEncodedFragment(u"a#b"_qs); }},
      {"colon in user", [&] { c->setPercentEncodedUser(u"a:b"_qs); }},
      {"non-ASCII host", [&] { c->setPercentEncodedHost(u"ä"_qs); }},
      {"scheme", [&] { c->setScheme(u"1http"_qs); }},
      {"negative port", [&] { c->setPort(NSNumber::numberWithInt(-1)); }},
  };
  for (const auto& [name, body] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(HB::Testing::raisedName(body), NSInvalidArgumentException);
  }
  c->setPercentEncodedPath(u"/a%20b;c"_qs);
  EXPECT_EQ(text(c->path()), "/a b;c");
}

TEST(NSURLComponents, TextIsNilWhenThePartsCannotBeJoined) {
  const Ref<NSURLComponents> c = NSURLComponents::components();
  c->setHost(u"h"_qs);
  c->setPath(u"relative"_qs);
  EXPECT_TRUE(c->string().isNull());
  EXPECT_FALSE(c->URL());
  c->setHost(QString());
  c->setPath(u"//x"_qs);
  EXPECT_TRUE(c->string().isNull());
  c->setPath(u"a:b"_qs);
  EXPECT_TRUE(c->string().isNull());
  c->setScheme(u"urn"_qs);
  EXPECT_EQ(text(c->string()), "urn:a:b");
}

TEST(NSURLComponents, FromURLResolvedOrNot) {
  const Ref<NSURL> relative = NSURL::URLWithStringRelativeToURL(u"b?x"_qs, NSURL::URLWithString(u"http://h/a/"_qs));
  EXPECT_EQ(text(NSURLComponents::componentsWithURLResolvingAgainstBaseURL(relative, true)->string()), "http://h/a/b?x");
  EXPECT_EQ(text(NSURLComponents::componentsWithURLResolvingAgainstBaseURL(relative, false)->string()), "b?x");
  EXPECT_FALSE(NSURLComponents::componentsWithURLResolvingAgainstBaseURL(nullptr, true));
}

TEST(NSURLComponents, QueryItemsRead) {
  const Ref<NSURLComponents> c = NSURLComponents::componentsWithString(u"http://h/?a=1&b&c=&=d&e=x=y&f=%C3%A4%20"_qs);
  const Ref<NSArray> items = c->queryItems();
  ASSERT_TRUE(items);
  const std::pair<const char*, const char*> expected[] = {{"a", "1"}, {"b", "(nil)"}, {"c", ""},
                                                          {"", "d"},  {"e", "x=y"},   {"f", "ä "}};
  ASSERT_EQ(items->count(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Ref<NSURLQueryItem> item = items->objectAtIndex(i).as<NSURLQueryItem>();
    EXPECT_EQ(text(item->name()), expected[i].first);
    EXPECT_EQ(text(item->value()), expected[i].second);
  }
  EXPECT_FALSE(NSURLComponents::componentsWithString(u"http://h/"_qs)->queryItems());
  EXPECT_EQ(NSURLComponents::componentsWithString(u"http://h/?"_qs)->queryItems()->count(), 0u);
}

TEST(NSURLComponents, QueryItemsRoundTripWithReservedAndNonASCIIText) {
  const std::pair<const char*, const char*> rows[] = {
      {"plain", "value"}, {"a&b", "x&y=z"}, {"k=v", "=&="}, {"plus", "1+1 2"}, {"ü ñ", "日本 € ?/"},
      {"pct", "%20%"},    {"empty", ""},    {"", "no name"}, {"flag", nullptr},
  };
  std::vector<Id> items;
  for (const auto& [name, value] : rows) {
    items.push_back(NSURLQueryItem::queryItemWithNameValue(QString::fromUtf8(name),
                                                           value ? QString::fromUtf8(value) : QString()));
  }
  const Ref<NSArray> given = NSArray::arrayWithVector(items);
  const Ref<NSURLComponents> c = NSURLComponents::componentsWithString(u"http://h/p"_qs);
  c->setQueryItems(given);
  const Ref<NSURL> built = c->URL();
  ASSERT_TRUE(built);
  const Ref<NSArray> read = NSURLComponents::componentsWithURLResolvingAgainstBaseURL(built, true)->queryItems();
  EXPECT_TRUE(given->isEqualToArray(read)) << text(built->absoluteString());
  c->setQueryItems(NSArray::array());
  EXPECT_EQ(text(c->string()), "http://h/p?");
  c->setQueryItems(nullptr);
  EXPECT_EQ(text(c->string()), "http://h/p");
}

TEST(NSURLComponents, PercentEncodedQueryItemsAreTakenAsWritten) {
  const Ref<NSURLComponents> c = NSURLComponents::components();
  c->setPercentEncodedQueryItems(NSArray::of({NSURLQueryItem::queryItemWithNameValue(u"a%20b"_qs, u"c=d%26"_qs)}));
  EXPECT_EQ(text(c->percentEncodedQuery()), "a%20b=c=d%26");
  EXPECT_EQ(HB::Testing::raisedName([&] {
              c->setPercentEncodedQueryItems(NSArray::of({NSURLQueryItem::queryItemWithNameValue(u"a&b"_qs, QString())}));
            }),
            NSInvalidArgumentException);
}

TEST(NSURLComponents, DescriptionHidesThePassword) {
  const Ref<NSURLComponents> c = NSURLComponents::componentsWithString(u"http://u:secret@h/"_qs);
  EXPECT_FALSE(c->description().contains(u"secret"_qs));
  EXPECT_TRUE(c->description().contains(u"u"_qs));
}

}  // namespace
