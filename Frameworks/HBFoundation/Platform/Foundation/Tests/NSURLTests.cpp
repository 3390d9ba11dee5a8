// NSURL: which texts parse into which parts, resolution against a base, derived URLs, file
// URLs and cached resource values.
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string text(const QString& s) { return s.isNull() ? std::string("(nil)") : s.toStdString(); }

Ref<NSURL> url(const char* s) { return NSURL::URLWithString(QString::fromUtf8(s)); }

struct ParseRow {
  const char* name;
  const char* text;
  bool valid;
  const char* scheme = "(nil)";
  const char* user = "(nil)";
  const char* password = "(nil)";
  const char* host = "(nil)";
  int64_t port = -1;  // -1: none
  const char* path = "";
  const char* query = "(nil)";
  const char* fragment = "(nil)";
};

class NSURLParse : public testing::TestWithParam<ParseRow> {};

TEST_P(NSURLParse, GivesThePartsOfValidTextAndNilOtherwise) {
  const ParseRow& row = GetParam();
  const Ref<NSURL> parsed = url(row.text);
  if (!row.valid) {
    EXPECT_FALSE(parsed);
    return;
  }
  ASSERT_TRUE(parsed);
  EXPECT_EQ(text(parsed->absoluteString()), row.text);  // kept as given
  EXPECT_EQ(text(parsed->scheme()), row.scheme);
  EXPECT_EQ(text(parsed->user()), row.user);
  EXPECT_EQ(text(parsed->password()), row.password);
  EXPECT_EQ(text(parsed->host()), row.host);
  EXPECT_EQ(parsed->port() ? parsed->port()->longLongValue() : -1, row.port);
  EXPECT_EQ(text(parsed->path()), row.path);
  EXPECT_EQ(text(parsed->query()), row.query);
  EXPECT_EQ(text(parsed->fragment()), row.fragment);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NSURLParse,
    testing::Values(
        // user comes decoded, the password as written (the platform does not decode it).
        ParseRow{"AllParts", "http://us%20er:p%40ss@Example.com:8080/a/b%20c/?q=1&r#frag", true, "http", "us er",
                 "p%40ss", "Example.com", 8080, "/a/b c", "q=1&r", "frag"},
        ParseRow{"SchemeCaseKept", "HTTP://H/", true, "HTTP", "(nil)", "(nil)", "H", -1, "/"},
        ParseRow{"IPv6Host", "http://[::1]:80/x", true, "http", "(nil)", "(nil)", "::1", 80, "/x"},
        ParseRow{"IPvFuture", "http://[v1.fe]/", true, "http", "(nil)", "(nil)", "v1.fe", -1, "/"},
        ParseRow{"EscapedSlashKept", "file:///tmp/a%2Fb/c.txt", true, "file", "(nil)", "(nil)", "(nil)", -1,
                 "/tmp/a%2Fb/c.txt"},
        ParseRow{"NonASCIIPathDecoded", "file:///tmp/%C3%A4", true, "file", "(nil)", "(nil)", "(nil)", -1, "/tmp/ä"},
        ParseRow{"TrailingSlashDropped", "http://h/a/", true, "http", "(nil)", "(nil)", "h", -1, "/a"},
        ParseRow{"NoAuthority", "mailto:someone@example.com", true, "mailto", "(nil)", "(nil)", "(nil)", -1,
                 "someone@example.com"},
        ParseRow{"EmptyPortIsNone", "http://h:/p", true, "http", "(nil)", "(nil)", "h", -1, "/p"},
        ParseRow{"EmptyQueryAndFragment", "http://h/p?#", true, "http", "(nil)", "(nil)", "h", -1, "/p", "", ""},
        ParseRow{"EmptyUserAndPassword", "ftp://:@h", true, "ftp", "", "", "h", -1, ""},
        ParseRow{"RelativePath", "a/b:c?x", true, "(nil)", "(nil)", "(nil)", "(nil)", -1, "a/b:c", "x"},
        ParseRow{"NetworkPath", "//h/p", true, "(nil)", "(nil)", "(nil)", "h", -1, "/p"},
        ParseRow{"QueryMayHoldSlashAndQuestion", "http://h?a/b?c", true, "http", "(nil)", "(nil)", "h", -1, "",
                 "a/b?c"},
        ParseRow{"UndecodablePathIsNil", "http://h/%FF", true, "http", "(nil)", "(nil)", "h", -1, "(nil)"},
        ParseRow{"Space", "http://a b/", false},
        ParseRow{"NonASCII", "http://h/ä", false},
        ParseRow{"LoneEscape", "http://h/%zz", false},
        ParseRow{"ShortEscape", "http://h/%2", false},
        ParseRow{"PortNotDigits", "http://h:80x/", false},
        ParseRow{"OpenIPLiteral", "http://[::1/", false},
        ParseRow{"BadIPLiteral", "http://[zz]/", false},
        ParseRow{"TextAfterIPLiteral", "http://[::1]x/", false},
        ParseRow{"SchemeStartsWithDigit", "1a:b", false},
        ParseRow{"EmptyScheme", ":b", false},
        ParseRow{"Empty", "", false},
        ParseRow{"SecondHash", "http://h/a#b#c", false},
        ParseRow{"AngleBrackets", "http://h/<x>", false},
        ParseRow{"AtInHost", "http://a@b@c/", false}),
    [](const testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

TEST(NSURL, NullTextIsNil) { EXPECT_FALSE(NSURL::URLWithString(QString())); }

// RFC 3986 5.4: every normal and abnormal example, resolved against one base.
TEST(NSURL, ResolvesReferencesAsRFC3986Examples) {
  const Ref<NSURL> base = url("http://a/b/c/d;p?q");
  ASSERT_TRUE(base);
  const std::pair<const char*, const char*> rows[] = {
      {"g:h", "g:h"},           {"g", "http://a/b/c/g"},          {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"},             {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},  {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"}, {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"}, {"g;x?y#s", "http://a/b/c/g;x?y#s"}, {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},    {"./", "http://a/b/c/"},          {"..", "http://a/b/"},
      {"../", "http://a/b/"},    {"../g", "http://a/b/g"},         {"../..", "http://a/"},
      {"../../", "http://a/"},   {"../../g", "http://a/g"},        {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"},     {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"},        {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"}, {"./../g", "http://a/b/g"},     {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"}, {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
  };
  for (const auto& [reference, expected] : rows) {
    SCOPED_TRACE(reference);
    const Ref<NSURL> relative = NSURL::URLWithStringRelativeToURL(QString::fromUtf8(reference), base);
    ASSERT_TRUE(relative);
    EXPECT_EQ(text(relative->absoluteString()), expected);
    EXPECT_EQ(text(relative->relativeString()), reference);
    EXPECT_EQ(text(relative->absoluteURL()->absoluteString()), expected);
    EXPECT_FALSE(relative->absoluteURL()->baseURL());
  }
}

TEST(NSURL, RelativeURLKeepsItsBaseUnlessItHasAScheme) {
  const Ref<NSURL> base = url("http://h/a/");
  const Ref<NSURL> relative = NSURL::URLWithStringRelativeToURL(u"b%20c/d"_qs, base);
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->baseURL(), base);
  EXPECT_EQ(text(relative->path()), "/a/b c/d");        // resolved
  EXPECT_EQ(text(relative->relativePath()), "b c/d");  // the text's own
  EXPECT_EQ(text(relative->host()), "h");
  EXPECT_EQ(text(relative->description()), "b%20c/d -- http://h/a/");
  EXPECT_FALSE(NSURL::URLWithStringRelativeToURL(u"ftp://x/y"_qs, base)->baseURL());
  // An empty text names the base itself.
  EXPECT_EQ(text(NSURL::URLWithStringRelativeToURL(u""_qs, base)->absoluteString()), "http://h/a/");
}

TEST(NSURL, EqualityGoesByTextAndBase) {
  const Ref<NSURL> base = url("http://h/a/");
  const Ref<NSURL> a = url("http://h/a/b");
  EXPECT_TRUE(NS::isEqual(Id(a), Id(url("http://h/a/b"))));
  EXPECT_EQ(a->hash(), url("http://h/a/b")->hash());
  EXPECT_FALSE(NS::isEqual(Id(a), Id(url("http://h/a/x/../b"))));  // no normalisation
  EXPECT_FALSE(NS::isEqual(Id(a), Id(url("HTTP://h/a/b"))));
  const Ref<NSURL> relative = NSURL::URLWithStringRelativeToURL(u"b"_qs, base);
  EXPECT_FALSE(NS::isEqual(Id(a), Id(relative)));  // same target, other text and base
  EXPECT_TRUE(NS::isEqual(Id(relative), Id(NSURL::URLWithStringRelativeToURL(u"b"_qs, url("http://h/a/")))));
  EXPECT_FALSE(NS::isEqual(Id(relative), Id(NSURL::URLWithStringRelativeToURL(u"b"_qs, url("http://h/z/")))));
  EXPECT_TRUE(NSArray::of({Id(a)})->containsObject(Id(url("http://h/a/b"))));
  EXPECT_EQ(a->copy(), Id(a));
}

TEST(NSURL, PathPieces) {
  struct Row {
    const char* text;
    const char* last;
    const char* extension;
    const char* components;  // joined with "|"; "(nil)" for none
    bool directory;
  };
  const Row rows[] = {
      {"file:///a/b.txt", "b.txt", "txt", "/|a|b.txt", false},
      {"file:///a/b/", "b", "", "/|a|b", true},
      {"file:///", "/", "", "/", true},
      {"file:///a/.profile", ".profile", "", "/|a|.profile", false},
      {"file:///a/b.tar.gz", "b.tar.gz", "gz", "/|a|b.tar.gz", false},
      {"http://h", "", "", "(nil)", false},
      {"a/b%20c.d", "b c.d", "d", "a|b c.d", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Ref<NSURL> u = url(row.text);
    ASSERT_TRUE(u);
    EXPECT_EQ(text(u->lastPathComponent()), row.last);
    EXPECT_EQ(text(u->pathExtension()), row.extension);
    const Ref<NSArray> components = u->pathComponents();
    QStringList joined;
    for (uint64_t i = 0; components && i < components->count(); ++i) joined << NS::description(components->objectAtIndex(i));
    EXPECT_EQ(components ? joined.join(u'|').toStdString() : std::string("(nil)"), row.components);
    EXPECT_EQ(u->hasDirectoryPath(), row.directory);
  }
}

TEST(NSURL, DerivedURLs) {
  enum Operation { Append, AppendDirectory, DeleteLast, AppendExtension, DeleteExtension, Standardize, StandardizedURL };
  struct Row {
    const char* text;
    Operation operation;
    const char* argument;
    const char* expected;  // the new URL's relative string
  };
  const Row rows[] = {
      {"http://h/a", Append, "b", "http://h/a/b"},
      {"http://h/a/", Append, "b c", "http://h/a/b%20c"},
      {"http://h", Append, "b", "http://h/b"},
      {"http://h/a?q=1#f", Append, "b", "http://h/a/b?q=1#f"},
      {"http://h/a", Append, "x/y?#%;", "http://h/a/x/y%3F%23%25%3B"},
      {"http://h/a/", Append, "/b", "http://h/a/b"},
      {"a", Append, "b", "a/b"},
      {"http://h/a", AppendDirectory, "b", "http://h/a/b/"},
      {"http://h/a/b", DeleteLast, nullptr, "http://h/a/"},
      {"http://h/a/b/", DeleteLast, nullptr, "http://h/a/"},
      {"http://h/", DeleteLast, nullptr, "http://h/../"},
      {"a", DeleteLast, nullptr, "./"},
      {"http://h", DeleteLast, nullptr, "http://h/../"},
      {"a/..", DeleteLast, nullptr, "a/../../"},
      {"http://h/a/b", AppendExtension, "txt", "http://h/a/b.txt"},
      {"file:///a/b/", AppendExtension, "d", "file:///a/b.d/"},
      {"http://h/a/b.tar.gz", DeleteExtension, nullptr, "http://h/a/b.tar"},
      {"http://h/a/b.d/", DeleteExtension, nullptr, "http://h/a/b/"},
      {"http://h/a/.profile", DeleteExtension, nullptr, "http://h/a/.profile"},
      {"http://h/a.b/c", DeleteExtension, nullptr, "http://h/a.b/c"},
      {"file:///a/./b/../c//d/", Standardize, nullptr, "file:///a/c/d/"},
      {"file:///../a", Standardize, nullptr, "file:///a"},
      {"file:///a%20b/../c%20d", Standardize, nullptr, "file:///c%20d"},
      {"http://h/a/../b", Standardize, nullptr, "http://h/a/../b"},  // not a file URL
      {"http://h/a/./../b/c/..", StandardizedURL, nullptr, "http://h/b/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " " + (row.argument ? row.argument : ""));
    const Ref<NSURL> u = url(row.text);
    ASSERT_TRUE(u);
    const QString argument = QString::fromUtf8(row.argument);
    Ref<NSURL> result;
    switch (row.operation) {
      case Append: result = u->URLByAppendingPathComponent(argument); break;
      case AppendDirectory: result = u->URLByAppendingPathComponentIsDirectory(argument, true); break;
      case DeleteLast: result = u->URLByDeletingLastPathComponent(); break;
      case AppendExtension: result = u->URLByAppendingPathExtension(argument); break;
      case DeleteExtension: result = u->URLByDeletingPathExtension(); break;
      case Standardize: result = u->URLByStandardizingPath(); break;
      case StandardizedURL: result = u->standardizedURL(); break;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(text(result->relativeString()), row.expected);
  }
}

TEST(NSURL, DerivedURLKeepsTheBase) {
  const Ref<NSURL> base = url("http://h/a/");
  const Ref<NSURL> appended = NSURL::URLWithStringRelativeToURL(u"b"_qs, base)->URLByAppendingPathComponent(u"c"_qs);
  EXPECT_EQ(appended->baseURL(), base);
  EXPECT_EQ(text(appended->absoluteString()), "http://h/a/b/c");
}

TEST(NSURL, FileURLsFromPaths) {
  const Ref<NSURL> file = NSURL::fileURLWithPathIsDirectory(u"/tmp/a b#?%;ä"_qs, false);
  ASSERT_TRUE(file);
  EXPECT_EQ(text(file->absoluteString()), "file:///tmp/a%20b%23%3F%25%3B%C3%A4");
  EXPECT_EQ(text(file->path()), "/tmp/a b#?%;ä");
  EXPECT_EQ(file->fileSystemRepresentation(), QByteArray("/tmp/a b#?%;\xC3\xA4"));
  EXPECT_TRUE(file->isFileURL());
  EXPECT_FALSE(file->hasDirectoryPath());
  EXPECT_EQ(text(NSURL::fileURLWithPathIsDirectory(u"/tmp/d"_qs, true)->absoluteString()), "file:///tmp/d/");
  EXPECT_FALSE(NSURL::fileURLWithPath(u""_qs));
  EXPECT_TRUE(url("FILE:///x")->isFileURL());
  EXPECT_TRUE(url("http://h/x")->fileSystemRepresentation().isEmpty());
}

TEST(NSURL, RelativeFilePathsKeepTheCurrentDirectoryAsBase) {
  const QString cwd = QString::fromStdString(std::filesystem::current_path().string());
  const Ref<NSURL> file = NSURL::fileURLWithPathIsDirectory(u"x:y/z"_qs, false);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->baseURL());
  EXPECT_EQ(text(file->baseURL()->path()), text(cwd));
  EXPECT_EQ(text(file->path()), text(cwd + u"/x:y/z"_qs));
  EXPECT_TRUE(file->isFileURL());
}

class NSURLFiles : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    QFile file(folder_.filePath(u"five.txt"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    ASSERT_TRUE(QDir(folder_.path()).mkdir(u"sub"_qs));
  }
  QString path(const QString& name) const { return folder_.filePath(name); }
  QTemporaryDir folder_;
};

TEST_F(NSURLFiles, FileURLWithPathAsksWhetherItIsADirectory) {
  EXPECT_TRUE(NSURL::fileURLWithPath(path(u"sub"_qs))->hasDirectoryPath());
  EXPECT_FALSE(NSURL::fileURLWithPath(path(u"five.txt"_qs))->hasDirectoryPath());
  EXPECT_FALSE(NSURL::fileURLWithPath(path(u"missing"_qs))->hasDirectoryPath());
  const Ref<NSURL> folder = NSURL::fileURLWithPathIsDirectory(folder_.path(), true);
  EXPECT_TRUE(folder->URLByAppendingPathComponent(u"sub"_qs)->hasDirectoryPath());
  EXPECT_FALSE(folder->URLByAppendingPathComponent(u"five.txt"_qs)->hasDirectoryPath());
}

TEST_F(NSURLFiles, ResourceValuesAreReadAndCached) {
  const Ref<NSURL> file = NSURL::fileURLWithPath(path(u"five.txt"_qs));
  Id value;
  Ref<NSError> error;
  ASSERT_TRUE(file->getResourceValueForKeyError(&value, NSURLFileSizeKey, &error));
  EXPECT_EQ(value.as<NSNumber>()->longLongValue(), 5);
  ASSERT_TRUE(file->getResourceValueForKeyError(&value, NSURLIsDirectoryKey, &error));
  EXPECT_FALSE(value.as<NSNumber>()->boolValue());
  ASSERT_TRUE(file->getResourceValueForKeyError(&value, NSURLNameKey, &error));
  EXPECT_EQ(NS::description(value), u"five.txt"_qs);
  ASSERT_TRUE(file->getResourceValueForKeyError(&value, u"NSURLNoSuchKey"_qs, &error));
  EXPECT_FALSE(value);

  QFile grow(path(u"five.txt"_qs));
  ASSERT_TRUE(grow.open(QIODevice::Append));
  grow.write("678");
  grow.close();
  ASSERT_TRUE(file->getResourceValueForKeyError(&value, NSURLFileSizeKey, &error));
  EXPECT_EQ(value.as<NSNumber>()->longLongValue(), 5);  // cached in this URL object
  EXPECT_EQ(NSURL::fileURLWithPath(path(u"five.txt"_qs))->resourceValuesForKeysError(
                NSArray::of({Id(NSURLFileSizeKey)}), &error)->objectForKey(Id(NSURLFileSizeKey)).as<NSNumber>()->longLongValue(),
            8);  // a new URL object reads again
  file->removeAllCachedResourceValues();
  ASSERT_TRUE(file->getResourceValueForKeyError(&value, NSURLFileSizeKey, &error));
  EXPECT_EQ(value.as<NSNumber>()->longLongValue(), 8);

  const Ref<NSURL> folder = NSURL::fileURLWithPath(path(u"sub"_qs));
  ASSERT_TRUE(folder->getResourceValueForKeyError(&value, NSURLIsDirectoryKey, &error));
  EXPECT_TRUE(value.as<NSNumber>()->boolValue());
  ASSERT_TRUE(folder->getResourceValueForKeyError(&value, NSURLFileSizeKey, &error));
  EXPECT_FALSE(value);  // no size for a directory
  Id firstVolume, secondVolume;
  ASSERT_TRUE(folder->getResourceValueForKeyError(&firstVolume, NSURLVolumeIdentifierKey, &error));
  ASSERT_TRUE(file->getResourceValueForKeyError(&secondVolume, NSURLVolumeIdentifierKey, &error));
  EXPECT_TRUE(NS::isEqual(firstVolume, secondVolume));
}

TEST_F(NSURLFiles, ReadingFailuresGiveFileErrors) {
  const Ref<NSURL> missing = NSURL::fileURLWithPath(path(u"missing"_qs));
  Id value;
  Ref<NSError> error;
  EXPECT_FALSE(missing->getResourceValueForKeyError(&value, NSURLIsDirectoryKey, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
  EXPECT_EQ(error->code(), 260);
  EXPECT_TRUE(NS::isEqual(error->userInfo()->objectForKey(Id(NSURLErrorKey)), Id(missing)));
  EXPECT_FALSE(missing->checkResourceIsReachableAndReturnError(nullptr));
  EXPECT_TRUE(NSURL::fileURLWithPath(path(u"sub"_qs))->checkResourceIsReachableAndReturnError(nullptr));

  error = nullptr;
  EXPECT_FALSE(url("http://h/x")->getResourceValueForKeyError(&value, NSURLIsDirectoryKey, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 262);
}

TEST_F(NSURLFiles, TemporaryValuesStayUntilTheCacheIsCleared) {
  const Ref<NSURL> file = NSURL::fileURLWithPath(path(u"five.txt"_qs));
  file->setTemporaryResourceValueForKey(Id(u"shown"_qs), NSURLLocalizedNameKey);
  Id value;
  ASSERT_TRUE(file->getResourceValueForKeyError(&value, NSURLLocalizedNameKey, nullptr));
  EXPECT_EQ(NS::description(value), u"shown"_qs);
  file->removeCachedResourceValueForKey(NSURLLocalizedNameKey);
  ASSERT_TRUE(file->getResourceValueForKeyError(&value, NSURLLocalizedNameKey, nullptr));
  EXPECT_EQ(NS::description(value), u"five.txt"_qs);
}

TEST_F(NSURLFiles, ResolvingSymlinks) {
  const QString link = path(u"link"_qs);
  ASSERT_EQ(::symlink(QFile::encodeName(path(u"sub"_qs)).constData(), QFile::encodeName(link).constData()), 0);
  const QString real = QString::fromStdString(std::filesystem::canonical(path(u"sub"_qs).toStdString()).string());
  const Ref<NSURL> resolved = NSURL::fileURLWithPathIsDirectory(link, false)->URLByResolvingSymlinksInPath();
  EXPECT_EQ(text(resolved->path()), text(real));
  EXPECT_TRUE(resolved->hasDirectoryPath());
  // A missing file is only standardised.
  const Ref<NSURL> missing = NSURL::fileURLWithPathIsDirectory(link + u"/../x/./gone"_qs, false);
  EXPECT_EQ(text(missing->URLByResolvingSymlinksInPath()->path()), text(path(u"x/gone"_qs)));
}

}  // namespace
