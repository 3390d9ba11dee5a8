// NSURLComponents(HBExtensions): query editing whose values read back unchanged through
// NSURL::queryParameters, reserved and non-ASCII characters included.
#include "HBFoundation/Platform/Foundation/NSURLComponents.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSURLQueryItem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const QString& s) { return s.isNull() ? std::string("(nil)") : s.toStdString(); }

TEST(NSURLComponentsHBExtensions, AddedValuesRoundTripThroughQueryParameters) {
  const std::pair<const char*, const char*> rows[] = {
      {"plain", "value"},   {"amp", "a&b"},          {"equals", "k=v=w"},   {"plus", "1+1 = 2"},
      {"a&b=c+d", "name"},  {"umlaut", "Grüße ä"},   {"cjk", "日本語"},       {"percent", "100% %20"},
      {"reserved", "?/#:@[]!$'()*,;"}, {"empty", ""},
  };
  const Ref<NSURLComponents> components =
      NSURLComponents::componentsWithSchemeHostPath(u"https"_qs, u"bücher.de"_qs, u"/a b"_qs);
  for (const auto& [name, value] : rows)
    components->addQueryValueForName(QString::fromUtf8(value), QString::fromUtf8(name));
  const Ref<NSURL> built = components->URL();
  ASSERT_TRUE(built);
  EXPECT_TRUE(built->absoluteString().startsWith(u"https://xn--bcher-kva.de/a%20b?plain=value&amp=a%26b&"_qs))
      << text(built->absoluteString());
  EXPECT_FALSE(built->query().contains(u'+'));
  const Ref<NSDictionary> parameters = built->queryParameters();
  EXPECT_EQ(parameters->count(), std::size(rows));
  for (const auto& [name, value] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(text(NS::description(parameters->objectForKey(Id(QString::fromUtf8(name))))), value);
  }
}

TEST(NSURLComponentsHBExtensions, AddingFromADictionaryAndRemoving) {
  const Ref<NSURLComponents> components =
      NSURLComponents::componentsWithURL(NSURL::URLWithString(u"http://h/p?forwardedHost=a&x=1&forwardedHost=b"_qs));
  components->removeQueryValueForName(u"forwardedHost"_qs);
  EXPECT_EQ(text(components->percentEncodedQuery()), "x=1");
  components->addQueryValues(NSDictionary::of({{Id(u"k&"_qs), Id(u"v="_qs)}}));
  EXPECT_EQ(text(components->percentEncodedQuery()), "x=1&k%26=v%3D");
  EXPECT_EQ(NS::description(components->URL()->queryParameters()->objectForKey(Id(u"k&"_qs))), u"v="_qs);
  components->removeQueryValueForName(u"k&"_qs);
  components->removeQueryValueForName(u"x"_qs);
  EXPECT_EQ(text(components->string()), "http://h/p?");  // the query stays, empty

  const Ref<NSURLComponents> fresh = NSURLComponents::componentsWithURL(NSURL::URLWithString(u"http://h/p"_qs));
  fresh->addQueryValueForName(QString(), u"flag"_qs);
  fresh->addQueryValueForName(u"1"_qs, u"n"_qs);
  EXPECT_EQ(text(fresh->string()), "http://h/p?flag&n=1");
  EXPECT_EQ(fresh->URL()->queryParameters()->objectForKey(Id(u"flag"_qs)), Id(NSNull::null()));
}

TEST(NSURLComponentsHBExtensions, ComponentsWithURLDoesNotResolve) {
  const Ref<NSURL> relative = NSURL::URLWithStringRelativeToURL(u"b?x"_qs, NSURL::URLWithString(u"http://h/a/"_qs));
  EXPECT_EQ(text(NSURLComponents::componentsWithURL(relative)->string()), "b?x");
}

TEST(NSStringHBExtensionsQuery, EscapingLeavesNoSeparators) {
  EXPECT_EQ(text(HB::stringByURLEscapingQueryComponent(u"a&b=c+d e/?ä"_qs)), "a%26b%3Dc%2Bd%20e/?%C3%A4");
  EXPECT_TRUE(HB::stringByURLEscapingQueryComponent(QString()).isNull());
}

}  // namespace
