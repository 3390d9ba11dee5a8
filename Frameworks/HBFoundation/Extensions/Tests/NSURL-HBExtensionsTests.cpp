// NSURL(HBExtensions): building and rebuilding, relating URLs, Punycode, query parameters,
// temporary folders and file locations.
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Network/HBUserCredentials.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURLComponents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string text(const QString& s) { return s.isNull() ? std::string("(nil)") : s.toStdString(); }
// The elements' descriptions joined with "|".
std::string joined(const Ref<NSArray>& array) {
  QStringList parts;
  for (uint64_t i = 0; array && i < array->count(); ++i) parts << NS::description(array->objectAtIndex(i));
  return parts.join(u'|').toStdString();
}
Ref<NSURL> url(const char* s) { return NSURL::URLWithString(QString::fromUtf8(s)); }
QString q(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

TEST(NSURLHBExtensions, BuildsFromParts) {
  struct Row {
    const char* name;
    const char *scheme, *user, *password, *host;
    int port;  // -1: none
    const char *path, *query, *expected;
  };
  const Row rows[] = {
      {"IPv6HostPortAndEscapedPath", "http", nullptr, nullptr, "::1", 8080, "a b", nullptr, "http://[::1]:8080/a%20b"},
      {"PasswordWithoutUser", "ftp", nullptr, "p@ss:", "h", -1, "/x", nullptr, "ftp://:p%40ss%3A@h/x"},
      {"UserAndPassword", "https", "ann b", "pw", "h", -1, nullptr, "q=1&r", "https://ann%20b:pw@h?q=1&r"},
      {"PortWithoutHostIgnored", "file", nullptr, nullptr, nullptr, 80, "/tmp/a", nullptr, "file:///tmp/a"},
      {"NonASCIIHostEscaped", "http", nullptr, nullptr, "bücher.de", -1, "/", nullptr, "http://b%C3%BCcher.de/"},
      {"QueryAsGiven", "http", nullptr, nullptr, "h", -1, "/", "a b", nullptr},  // refused: not escaped
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSURL> built = NSURL::URLWithSchemeUserPasswordHostPortPathQuery(
        q(row.scheme), q(row.user), q(row.password), q(row.host),
        row.port < 0 ? nullptr : NSNumber::numberWithInt(row.port), q(row.path), q(row.query));
    if (!row.expected) {
      EXPECT_FALSE(built);
      continue;
    }
    ASSERT_TRUE(built);
    EXPECT_EQ(text(built->absoluteString()), row.expected);
  }
}

TEST(NSURLHBExtensions, RebuildsWithoutParts) {
  const Ref<NSURL> source = url("https://ann:p%40ss@h:8443/a/b%2Fc/?x=1");
  ASSERT_TRUE(source);
  EXPECT_EQ(text(source->passwordWithoutEscapes()), "p@ss");
  // The path comes without its trailing slash; "%2F" stays one escape.
  EXPECT_EQ(text(source->URLWithoutCredentials()->absoluteString()), "https://h:8443/a/b%2Fc?x=1");
  EXPECT_EQ(text(source->URLWithoutCredentialsAndQuery()->absoluteString()), "https://h:8443/a/b%2Fc");
  EXPECT_EQ(text(source->URLWithoutQuery()->absoluteString()), "https://ann:p%40ss@h:8443/a/b%2Fc");
  EXPECT_EQ(text(source->URLWithoutPath()->absoluteString()), "https://ann:p%40ss@h:8443");
  EXPECT_EQ(text(source->URLWithoutPort()->absoluteString()), "https://ann:p%40ss@h/a/b%2Fc?x=1");
  EXPECT_EQ(text(source->URLWithUsernamePassword(u"bo"_qs, u"n:w"_qs)->absoluteString()),
            "https://bo:n%3Aw@h:8443/a/b%2Fc?x=1");
  EXPECT_EQ(text(source->URLWithPath(u"/new path"_qs)->absoluteString()), "https://ann:p%40ss@h:8443/new%20path?x=1");
  EXPECT_EQ(text(source->URLByAppendingString(u"#f"_qs)->absoluteString()), "https://ann:p%40ss@h:8443/a/b%2Fc/?x=1#f");
  EXPECT_EQ(text(source->credentials()->password()), "p@ss");
}

TEST(NSURLHBExtensions, RebuiltFileURLsCarryTheOriginalURL) {
  const Ref<NSURL> original = url("file:///tmp/original");
  const Ref<NSURL> derived = url("file:///tmp/derived?x");
  EXPECT_EQ(derived->hb_originalURL(), derived);  // none set: itself
  derived->setHb_originalURL(original);
  EXPECT_EQ(derived->URLWithoutQuery()->hb_originalURL(), original);
  EXPECT_EQ(derived->URLWithoutCredentials()->hb_originalURL(), original);
  EXPECT_NE(derived->URLWithPath(u"/x"_qs)->hb_originalURL(), original);  // keeps none
  Ref<NSURL> seen;
  bool started = true;
  derived->accessSecurityScopedResourceUsingBlock([&](const Ref<NSURL>& u, bool s) {
    seen = u;
    started = s;
  });
  EXPECT_EQ(seen, original);
  EXPECT_FALSE(started);
}

TEST(NSURLHBExtensions, PathTexts) {
  struct Row {
    const char* text;
    bool trailing;
    const char* appended;  // URLByAppendingTrailingSlash
    const char* deleted;   // URLByDeletingTrailingSlash
    const char* pathWithSlash;
    const char* withoutExtension;
    const char* appendedToPath;  // URLByAppendingStringToPath "-x"
  };
  const Row rows[] = {
      {"http://h/a/b.txt", false, "http://h/a/b.txt/", "http://h/a/b.txt", "/a/b.txt", "b", "http://h/a/b.txt-x"},
      {"http://h/a%20b/", true, "http://h/a%20b/", "http://h/a%20b", "/a b/", "a b", "http://h/a%20b-x"},
      {"http://h", false, "http://h/", "http://h", "", "(nil)", "http://h/../-x"},
      {"file:///a/.rc", false, "file:///a/.rc/", "file:///a/.rc", "/a/.rc", ".rc", "file:///a/.rc-x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Ref<NSURL> u = url(row.text);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->hasTrailingSlash(), row.trailing);
    EXPECT_EQ(text(u->URLByAppendingTrailingSlash()->absoluteString()), row.appended);
    EXPECT_EQ(text(u->URLByDeletingTrailingSlash()->absoluteString()), row.deleted);
    EXPECT_EQ(text(u->pathWithoutStrippingTrailingSlash()), row.pathWithSlash);
    EXPECT_EQ(text(u->lastPathComponentWithoutExtension()), row.withoutExtension);
    const Ref<NSURL> appended = u->URLByAppendingStringToPath(u"-x"_qs);
    EXPECT_EQ(appended ? text(appended->absoluteString()) : "(nil)", row.appendedToPath);
  }
  EXPECT_EQ(text(url("file:///a/b.txt")->URLByAppendingResourceForkSpecifier()->path()), "/a/b.txt/..namedfork/rsrc");
  EXPECT_EQ(text(url("http://h/A%20B/C")->URLByLowercasingPath()->absoluteString()), "http://h/a%20b/c");
}

TEST(NSURLHBExtensions, HostsSchemesAndRelativeURLs) {
  EXPECT_TRUE(url("file:///x")->isHostEqualToHost(u"localhost"_qs));
  EXPECT_TRUE(url("file:///x")->isHostEqualToHost(QString()));
  EXPECT_TRUE(url("http://localhost/x")->isHostEqualToHost(QString()));
  EXPECT_FALSE(url("http://Host/x")->isHostEqualToHost(u"host"_qs));  // exact

  const Ref<NSURL> from = url("http://h:81/a/b/c.html");
  const Ref<NSURL> relative = from->relativeURLToURL(url("http://h:81/a/d.html"));
  EXPECT_EQ(text(relative->relativeString()), "../d.html");
  EXPECT_EQ(text(relative->absoluteString()), "http://h:81/a/d.html");
  EXPECT_EQ(text(from->relativeURLToURL(url("http://h:81/a/b/c.html"))->relativeString()), "c.html");
  EXPECT_EQ(text(from->relativeURLToURL(url("http://h:81/a/b/x%20y"))->relativeString()), "x%20y");
  const Ref<NSURL> otherHost = url("http://g:81/a/d.html");
  EXPECT_EQ(from->relativeURLToURL(otherHost), otherHost);
  const Ref<NSURL> otherPort = url("http://h/a/d.html");
  EXPECT_EQ(from->relativeURLToURL(otherPort), otherPort);

  EXPECT_EQ(url("http://h/a")->compare(Id(url("http://h/b"))), NSOrderedAscending);
  EXPECT_EQ(url("http://h/b")->compare(Id(NSURL::URLWithStringRelativeToURL(u"b"_qs, url("http://h/")))), NSOrderedSame);
}

TEST(NSURLHBExtensions, URLPrefixesAreTextPrefixesOfPaths) {
  QString suffix;
  EXPECT_TRUE(url("http://h/a/b/c/d")->hasURLPrefixReturningSuffix(url("http://h/a/b"), &suffix));
  EXPECT_EQ(text(suffix), "c/d");
  EXPECT_FALSE(url("http://h/a/b/c/d")->hasURLPrefix(url("http://h/a/bc")));
  EXPECT_TRUE(url("http://h/a/bc")->hasURLPrefix(url("http://h/a/b")));  // by text, not components
  EXPECT_TRUE(url("file:///a/b/")->hasURLPrefixReturningSuffix(url("file:///a/b/"), &suffix));
  EXPECT_EQ(text(suffix), "");
}

TEST(NSURLHBExtensions, TargetsSameResource) {
  EXPECT_TRUE(url("http://a:b@h/x?q")->targetsSameResourceAsURL(url("http://h/x")));
  EXPECT_TRUE(url("file:///tmp/x")->targetsSameResourceAsURL(url("file://localhost/tmp/x")));
  EXPECT_FALSE(url("http://h/x")->targetsSameResourceAsURL(url("http://h/y")));
  EXPECT_FALSE(url("http://h/x")->targetsSameResourceAsURL(nullptr));
}

// RFC 3492 section 7.1 samples (all within the Basic Multilingual Plane).
struct PunycodeRow {
  const char* name;
  const char16_t* label;
  const char* encoded;
};

const PunycodeRow kPunycodeSamples[] = {
    {"Arabic", u"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
     "egbpdaj6bu4bxfgehfvwxn"},
    {"ChineseSimplified", u"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
    {"ChineseTraditional", u"\u4ED6\u5011\u7232\u4EC0\u9EBD\u4E0D\u8AAA\u4E2D\u6587", "ihqwctvzc91f659drss3x8bo0yb"},
    {"Czech", u"Pro\u010Dprost\u011Bnemluv\u00ED\u010Desky", "Proprostnemluvesky-uyb24dma41a"},
    {"Hebrew",
     u"\u05DC\u05DE\u05D4\u05D4\u05DD\u05E4\u05E9\u05D5\u05D8\u05DC\u05D0\u05DE\u05D3\u05D1\u05E8\u05D9\u05DD\u05E2\u05D1"
     u"\u05E8\u05D9\u05EA",
     "4dbcagdahymbxekheh6e0a7fei0b"},
    {"Hindi",
     u"\u092F\u0939\u0932\u094B\u0917\u0939\u093F\u0928\u094D\u0926\u0940\u0915\u094D\u092F\u094B\u0902\u0928\u0939\u0940"
     u"\u0902\u092C\u094B\u0932\u0938\u0915\u0924\u0947\u0939\u0948\u0902",
     "i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd"},
    {"Japanese",
     u"\u306A\u305C\u307F\u3093\u306A\u65E5\u672C\u8A9E\u3092\u8A71\u3057\u3066\u304F\u308C\u306A\u3044\u306E\u304B",
     "n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
    {"Korean",
     u"\uC138\uACC4\uC758\uBAA8\uB4E0\uC0AC\uB78C\uB4E4\uC774\uD55C\uAD6D\uC5B4\uB97C\uC774\uD574\uD55C\uB2E4\uBA74\uC5BC"
     u"\uB9C8\uB098\uC88B\uC744\uAE4C",
     "989aomsvi5e83db1d2a355cv1e0vak1dwrv93d5xbh15a0dt30a5jpsd879ccm6fea98c"},
    {"Russian",
     u"\u043F\u043E\u0447\u0435\u043C\u0443\u0436\u0435\u043E\u043D\u0438\u043D\u0435\u0433\u043E\u0432\u043E\u0440\u044F"
     u"\u0442\u043F\u043E\u0440\u0443\u0441\u0441\u043A\u0438",
     "b1abfaaepdrnnbgefbadotcwatmq2g4l"},
    {"Spanish", u"Porqu\u00E9nopuedensimplementehablarenEspa\u00F1ol", "PorqunopuedensimplementehablarenEspaol-fmd56a"},
    {"Vietnamese", u"T\u1EA1isaoh\u1ECDkh\u00F4ngth\u1EC3ch\u1EC9n\u00F3iti\u1EBFngVi\u1EC7t",
     "TisaohkhngthchnitingVit-kjcr8268qyxafd2f1b9g"},
    {"JapaneseKinpachi", u"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
    {"JapaneseSuperMonkeys", u"\u5B89\u5BA4\u5948\u7F8E\u6075-with-SUPER-MONKEYS",
     "-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
    {"JapaneseHelloAnother", u"Hello-Another-Way-\u305D\u308C\u305E\u308C\u306E\u5834\u6240",
     "Hello-Another-Way--fc4qua05auwb3674vfr0b"},
    {"JapaneseHitotsuyane", u"\u3072\u3068\u3064\u5C4B\u6839\u306E\u4E0B2", "2-u9tlzr9756bt3uc0v"},
    {"JapaneseMajiKoi", u"Maji\u3067Koi\u3059\u308B5\u79D2\u524D", "MajiKoi5-783gue6qz075azm5e"},
    {"JapanesePafii", u"\u30D1\u30D5\u30A3\u30FCde\u30EB\u30F3\u30D0", "de-jg4avhby1noc0d"},
    {"JapaneseSono", u"\u305D\u306E\u30B9\u30D4\u30FC\u30C9\u3067", "d9juau41awczczp"},
};

class Punycode : public testing::TestWithParam<PunycodeRow> {};

TEST_P(Punycode, EncodesAndDecodesTheRFCSample) {
  const PunycodeRow& row = GetParam();
  const QString label = QString::fromUtf16(row.label);
  const QString ace = u"xn--"_qs + QString::fromUtf8(row.encoded);
  EXPECT_EQ(text(NSURL::_punycodeEncode(label)), text(ace));
  EXPECT_EQ(text(NSURL::_punycodeDecode(ace)), text(label));
  // Digits in either case; basic characters come back as written.
  const qsizetype digits = ace.lastIndexOf(u'-') + 1;
  EXPECT_EQ(text(NSURL::_punycodeDecode(ace.left(digits) + ace.mid(digits).toUpper())), text(label));
}

INSTANTIATE_TEST_SUITE_P(RFC3492, Punycode, testing::ValuesIn(kPunycodeSamples),
                         [](const testing::TestParamInfo<PunycodeRow>& info) { return std::string(info.param.name); });

TEST(NSURLHBExtensions, PunycodeRefusals) {
  // The RFC prints this sample with mixed-case annotations; they decode like lower case.
  EXPECT_EQ(NSURL::_punycodeDecode(u"xn--b1abfaaepdrnnbgefbaDotcwatmq2g4l"_qs),
            QString::fromUtf16(kPunycodeSamples[8].label));
  const char* unchanged[] = {
      "xn--",           // nothing to decode: the empty label is unchanged text
      "xn-bcher-kva",   // no prefix
      "xn--bcher-kv!",  // invalid digit
      "xn--bcher-kv",   // the digits end inside a number
      "xn--a-ecp",      // decodes to U+2000, a space no host may hold
      "xn--99999999999999999999",  // overflow
  };
  for (const char* label : unchanged) {
    SCOPED_TRACE(label);
    EXPECT_EQ(text(NSURL::_punycodeDecode(q(label))), label);
  }
  EXPECT_EQ(text(NSURL::_punycodeEncode(u"plain"_qs)), "plain");
  const QString tooLong = QString(1025, QChar(0xE4));
  EXPECT_EQ(NSURL::_punycodeEncode(tooLong), tooLong);
}

TEST(NSURLHBExtensions, InternationalHostNames) {
  EXPECT_EQ(text(NSURL::IDNEncodedHostname(u"www.bücher.de"_qs)), "www.xn--bcher-kva.de");
  EXPECT_EQ(text(NSURL::IDNDecodedHostname(u"www.xn--bcher-kva.de"_qs)), "www.bücher.de");
  EXPECT_EQ(text(NSURL::IDNDecodedHostname(u"WWW.XN--bcher-KVA.DE"_qs)), "WWW.bücher.DE");  // prefix and digits in any case
  EXPECT_EQ(text(NSURL::IDNEncodedHostname(u"example.com"_qs)), "example.com");
  EXPECT_EQ(text(NSURL::IDNDecodedHostname(u"example.com"_qs)), "example.com");
  // Compatibility forms are composed before encoding: full-width letters and "ﬁ" become ASCII.
  EXPECT_EQ(text(NSURL::IDNEncodedHostname(u"ｅｘａｍｐｌｅ.ﬁ"_qs)), "example.fi");
  // A label whose decoded text is not in composed compatibility form stays encoded.
  const QString decomposed = NSURL::_punycodeEncode(QString::fromUtf16(u"bu\u0308cher"));
  EXPECT_EQ(NSURL::_punycodeDecode(decomposed), decomposed);
}

TEST(NSURLHBExtensions, QueryParameters) {
  const Ref<NSDictionary> parameters = url("http://h/?a=1&b&c=x=y&a=2&d=%C3%A4%20%26&%FF=1&e=%FF")->queryParameters();
  EXPECT_EQ(parameters->count(), 4u);
  EXPECT_EQ(NS::description(parameters->objectForKey(Id(u"a"_qs))), u"2"_qs);
  EXPECT_EQ(parameters->objectForKey(Id(u"b"_qs)), Id(NSNull::null()));
  EXPECT_EQ(parameters->objectForKey(Id(u"c"_qs)), Id(NSNull::null()));
  EXPECT_EQ(NS::description(parameters->objectForKey(Id(u"d"_qs))), u"ä &"_qs);
  EXPECT_FALSE(parameters->objectForKey(Id(u"e"_qs)));  // undecodable value removes the key
  EXPECT_EQ(url("http://h/")->queryParameters()->count(), 0u);
  const Ref<NSDictionary> empty = url("http://h/?")->queryParameters();
  EXPECT_EQ(empty->count(), 1u);
  EXPECT_EQ(empty->objectForKey(Id(u""_qs)), Id(NSNull::null()));
}

class NSURLHBExtensionsFiles : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    real_ = QString::fromStdString(std::filesystem::canonical(folder_.path().toStdString()).string());
  }
  Ref<NSURL> fileURL(const QString& name, bool directory = false) const {
    return NSURL::fileURLWithPathIsDirectory(real_ + u'/' + name, directory);
  }
  void touch(const QString& name) const {
    QFile file(real_ + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QTemporaryDir folder_;
  QString real_;  // the folder with its symbolic links resolved
};

TEST_F(NSURLHBExtensionsFiles, ReallyStandardizingKeepsTheMissingTail) {
  ASSERT_TRUE(QDir(real_).mkpath(u"target/inner"_qs));
  ASSERT_EQ(::symlink("target", QFile::encodeName(real_ + u"/link"_qs).constData()), 0);
  EXPECT_EQ(text(fileURL(u"link/missing"_qs)->URLByReallyStandardizingPath()->path()),
            text(real_ + u"/target/missing"_qs));
  EXPECT_EQ(text(fileURL(u"link/gone/deeper"_qs, true)->URLByReallyStandardizingPath()->absoluteString()),
            text(fileURL(u"target/gone/deeper"_qs, true)->absoluteString()));
  EXPECT_EQ(text(fileURL(u"link/inner"_qs)->URLByReallyStandardizingPath()->path()), text(real_ + u"/target/inner"_qs));
  EXPECT_EQ(text(fileURL(u"link/gone/../other"_qs)->URLByReallyStandardizingPath()->path()),
            text(real_ + u"/target/other"_qs));
  QString suffix;
  EXPECT_TRUE(fileURL(u"link/inner/x"_qs)->hasURLPrefixReturningSuffix(fileURL(u"target"_qs, true), &suffix));
  EXPECT_EQ(text(suffix), "inner/x");
}

TEST_F(NSURLHBExtensionsFiles, FileSystemNodes) {
  touch(u"f"_qs);
  ASSERT_EQ(::link(QFile::encodeName(real_ + u"/f"_qs).constData(), QFile::encodeName(real_ + u"/g"_qs).constData()), 0);
  const Ref<NSNumber> node = fileURL(u"f"_qs)->fileSystemNode();
  ASSERT_TRUE(node);
  EXPECT_TRUE(NS::isEqual(Id(node), Id(fileURL(u"g"_qs)->fileSystemNodeReturningError(nullptr))));
  Ref<NSError> error;
  EXPECT_FALSE(url("http://ann:s3cret@h/f")->fileSystemNodeReturningError(&error));
  EXPECT_EQ(error->domain(), HBErrorDomain);
  EXPECT_EQ(error->code(), 41);
  EXPECT_EQ(error->localizedDescription(), u"Not a file URL: http://h/f"_qs);  // no credentials in texts
  EXPECT_FALSE(fileURL(u"missing"_qs)->fileSystemNodeReturningError(&error));
  EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
  EXPECT_EQ(error->code(), ENOENT);
  EXPECT_FALSE(fileURL(u"missing"_qs)->fileSystemNode());
}

TEST_F(NSURLHBExtensionsFiles, WritabilityAndVolumes) {
  touch(u"f"_qs);
  EXPECT_TRUE(fileURL(u"f"_qs)->isFileWritable());
  EXPECT_TRUE(fileURL(u"not-yet"_qs)->isFileWritable());  // its folder decides
  EXPECT_FALSE(url("http://h/x")->isFileWritable());
  bool same = false;
  EXPECT_TRUE(fileURL(u"f"_qs)->getIsOnSameVolumeAsURLError(&same, fileURL(u""_qs, true), nullptr));
  EXPECT_TRUE(same);
  Ref<NSError> error;
  EXPECT_FALSE(fileURL(u"f"_qs)->getIsOnSameVolumeAsURLError(&same, fileURL(u"missing"_qs), &error));
  EXPECT_EQ(error->code(), 260);
  EXPECT_TRUE(fileURL(u"f"_qs)->isAccessibleFromSandbox());
  EXPECT_FALSE(fileURL(u"missing"_qs)->isAccessibleFromSandboxIfRequested());
}

TEST_F(NSURLHBExtensionsFiles, DropboxMarkerIsAFileInAnAncestor) {
  ASSERT_TRUE(QDir(real_).mkpath(u"box/a/b"_qs));
  EXPECT_FALSE(fileURL(u"box/a/b"_qs, true)->isInDropbox());
  ASSERT_TRUE(QDir(real_).mkpath(u"box/.dropbox"_qs));  // a folder does not count
  EXPECT_FALSE(fileURL(u"box/a/b"_qs, true)->isInDropbox());
  ASSERT_TRUE(QDir(real_).rmdir(u"box/.dropbox"_qs));
  touch(u"box/.dropbox"_qs);
  EXPECT_TRUE(fileURL(u"box/a/b"_qs, true)->isInDropbox());
  EXPECT_TRUE(fileURL(u"box"_qs, true)->isInDropbox());
  EXPECT_FALSE(fileURL(u""_qs, true)->isInDropbox());
}

TEST(NSURLHBExtensionsTemporary, ExistingFoldersAreKeptUnlessReplacing) {
  const QString name = u"NSURLHBExtensionsTests-"_qs + QString::number(::getpid());
  Ref<NSError> error;
  const Ref<NSURL> made = NSURL::directoryURLInTemporaryDirectoryUsingNameReplaceExistingError(name, false, &error);
  ASSERT_TRUE(made) << text(NS::description(Id(error)));
  EXPECT_TRUE(made->hasDirectoryPath());
  EXPECT_TRUE(made->isInTemporaryFolder());
  EXPECT_FALSE(made->canBeReturnedToUser());
  const QString marker = made->path() + u"/keep"_qs;
  QFile file(marker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  EXPECT_TRUE(NSURL::directoryURLInTemporaryDirectoryUsingNameReplaceExistingError(name, false, &error));
  EXPECT_TRUE(QFile::exists(marker));  // NO never removes what is there
  EXPECT_TRUE(NSURL::directoryURLInTemporaryDirectoryUsingNameReplaceExistingError(name, true, &error));
  EXPECT_FALSE(QFile::exists(marker));
  std::filesystem::remove_all(made->fileSystemRepresentation().toStdString());

  const Ref<NSURL> unique = NSURL::directoryURLUniqueInTemporaryDirectoryWithError(&error);
  ASSERT_TRUE(unique);
  EXPECT_TRUE(QFileInfo(unique->path()).isDir());
  std::filesystem::remove_all(unique->fileSystemRepresentation().toStdString());
}

TEST(NSURLHBExtensionsTemporary, NamesReachingOutsideAreRefused) {
  for (const char* name : {"", ".", "..", "../escape", "a/b", "/abs", "x..y"}) {
    SCOPED_TRACE(name);
    Ref<NSError> error;
    EXPECT_FALSE(NSURL::directoryURLInTemporaryDirectoryUsingNameReplaceExistingError(q(name), true, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
    EXPECT_EQ(error->code(), EINVAL);
  }
}

TEST(NSURLHBExtensions, Locations) {
  const Ref<NSURL> home = NSURL::realHomeDirectory();
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->hasDirectoryPath());
  EXPECT_TRUE(home->URLByAppendingPathComponent(u"Documents/x"_qs)->isContainedInHomeDirectory());
  EXPECT_FALSE(url("file:///nowhere/x")->isContainedInHomeDirectory());
  const Ref<NSURL> inLibrary = NSURL::unsandboxedLibraryFolder()->URLByAppendingPathComponent(u"Prefs/x"_qs);
  EXPECT_TRUE(inLibrary->isInUserLibrary());
  EXPECT_TRUE(inLibrary->isInApplicationContainer());
  EXPECT_FALSE(inLibrary->canBeReturnedToUser());
  EXPECT_TRUE(url("file:///Library/Caches/x")->isInLocalCache());
  EXPECT_TRUE(url("file:///Library/Caches/x")->isInLocalLibrary());
  EXPECT_FALSE(url("file:///Librarian/x")->isInLocalLibrary());  // "/Library/" is the prefix
  EXPECT_FALSE(url("file:///Library/x")->canBeReturnedToUser());
  EXPECT_TRUE(url("file:///srv/x")->canBeReturnedToUser());
  EXPECT_TRUE(url("file:///vol/.Trash-1000/files/x")->isInTrash());
  EXPECT_FALSE(url("file:///vol/files/x")->isInTrash());
  const Ref<NSURL> inDrive = NSURL::iCloudDriveURL()->URLByAppendingPathComponent(u"Doc.txt"_qs);
  EXPECT_TRUE(inDrive->isIniCloudDrive());
  EXPECT_TRUE(NSURL::unsandboxedLibraryFolder()
                  ->URLByAppendingPathComponent(u"Mobile Documents/iCloud~com~maker~app/x"_qs)
                  ->isIniCloudDrive());
  // Displayed paths start inside the cloud drive, inside the home, or below /Volumes/<name>.
  const Ref<NSArray> drivePath = inDrive->fileURLPathComponentsRespectingHomeDirectory();
  EXPECT_EQ(NS::description(drivePath->objectAtIndex(0)), u"com~apple~CloudDocs"_qs);
  EXPECT_EQ(NS::description(drivePath->lastObject()), u"Doc.txt"_qs);
  EXPECT_EQ(joined(home->URLByAppendingPathComponent(u"a/b"_qs)->fileURLPathComponentsRespectingHomeDirectory()), "a|b");
  EXPECT_EQ(joined(url("file:///Volumes/Disk/x")->fileURLPathComponentsRespectingHomeDirectory()), "Disk|x");
  EXPECT_EQ(joined(url("file:///srv/x")->fileURLPathComponentsRespectingHomeDirectory()), "srv|x");
  EXPECT_EQ(joined(url("file:///srv/x")->displayablePathComponents()), "/|srv|x");
  EXPECT_EQ(text(url("file:///a/Report.final.pdf")->documentDisplayName()), "Report.final");
  EXPECT_EQ(text(url("file:///nowhere/Name.txt")->localizedFileName()), "Name.txt");  // logged fallback
}

TEST_F(NSURLHBExtensionsFiles, DirectoryListings) {
  ASSERT_TRUE(QDir(real_).mkpath(u"b/inner"_qs));
  touch(u"a.txt"_qs);
  touch(u"b/inner/z"_qs);
  const Ref<NSArray> flat = fileURL(u""_qs, true)->describeDirectoryContents();
  EXPECT_EQ(flat->count(), 2u);
  EXPECT_NE(joined(flat).find(":a.txt Zero KB"), std::string::npos) << joined(flat);
  EXPECT_NE(joined(flat).find(":b "), std::string::npos) << joined(flat);
  const Ref<NSArray> recursive = fileURL(u""_qs, true)->describeDirectoryContentsRecursive();
  EXPECT_EQ(joined(recursive), "0:a.txt|1:b/|1.0:inner/|1.0.0:z");
  const Ref<NSArray> missing = fileURL(u"missing"_qs, true)->describeDirectoryContents();
  EXPECT_EQ(missing->count(), 1u);
  EXPECT_EQ(fileURL(u"a.txt"_qs)->describeDirectoryContentsOfParent()->count(), 2u);
}

}  // namespace
