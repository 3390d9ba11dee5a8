// NSURL(HBFileType): conformance of items by their own type and their extension, package
// agreement, URL kinds, extension siblings and MIME types.
#include "HBFoundation/FileTypes/NSURL-HBFileType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/UTType.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Ref<NSArray> strings(const QStringList& list) {
  std::vector<Id> elements(list.begin(), list.end());
  return NSArray::arrayWithVector(std::move(elements));
}

QString joined(const Ref<NSArray>& array) { return array->componentsJoinedByString(u","_qs); }

Ref<NSDictionary> declaration(const QString& identifier, const QStringList& parents, const QStringList& extensions,
                              const QStringList& mimeTypes = {}) {
  return NSDictionary::of({{kUTTypeIdentifierKey.string(), identifier},
                           {kUTTypeConformsToKey.string(), strings(parents)},
                           {kUTTypeTagSpecificationKey.string(),
                            NSDictionary::of({{kUTTagClassFilenameExtension.string(), strings(extensions)},
                                              {kUTTagClassMIMEType.string(), strings(mimeTypes)}})}});
}

// One extension, "hbdoc", declared by a package type and by a plain-file type.
class NSURLHBFileTypeTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    UTTypeRegisterDeclarations(NSArray::of({
        declaration(u"test.hbdoc.flat"_qs, {u"public.plain-text"_qs}, {u"hbdoc"_qs}, {u"text/x-hbdoc"_qs}),
        declaration(u"test.hbdoc.package"_qs, {u"com.apple.package"_qs}, {u"hbdoc"_qs}),
        declaration(u"test.sibling.a"_qs, {u"public.data"_qs}, {u"sib"_qs}, {u"application/x-sib-a"_qs}),
        declaration(u"test.sibling.b"_qs, {u"public.data"_qs}, {u"sib"_qs, u"sib2"_qs}),
        declaration(u"test.sibling.package"_qs, {u"com.apple.package"_qs}, {u"sib"_qs}),
    }));
  }
  void SetUp() override {
    QFile file(path(u"Flat.hbdoc"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(folder_.path()).mkpath(u"Bundle.hbdoc"_qs));
    ASSERT_TRUE(QDir(folder_.path()).mkpath(u"Pictures"_qs));
    QFile photo(path(u"photo.jpg"_qs));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
  }
  QString path(const QString& name) const { return folder_.filePath(name); }
  QTemporaryDir folder_;
};

TEST_F(NSURLHBFileTypeTest, AnEmptyListAcceptsEverything) {
  EXPECT_TRUE(HB::pathConformsToAnyOfUTIs(path(u"photo.jpg"_qs), NSArray::array()));
  EXPECT_TRUE(HB::pathConformsToAnyOfUTIs(path(u"missing"_qs), nullptr));
}

TEST_F(NSURLHBFileTypeTest, ItemsConformByTheirOwnTypeAndAgreeingExtensionTypes) {
  struct Row {
    const char* item;
    const char* type;
    bool expected;
  };
  const Row rows[] = {
      {"photo.jpg", "public.jpeg", true},
      {"photo.jpg", "public.image", true},
      {"photo.jpg", "public.text", false},
      {"Pictures", "public.folder", true},
      {"Pictures", "public.data", false},
      // The file takes only the plain-file type of its extension, the folder only the package.
      {"Flat.hbdoc", "public.text", true},
      {"Flat.hbdoc", "com.apple.package", false},
      {"Bundle.hbdoc", "com.apple.package", true},
      {"Bundle.hbdoc", "public.text", false},
      // Nothing on disk: every type of the extension counts.
      {"Missing.hbdoc", "public.text", true},
      {"Missing.hbdoc", "com.apple.package", true},
      {"Missing", "public.data", false},
      {"Missing", "public.file-url", true},  // a file URL is one, whatever it names
      {"Missing", "public.url", false},      // only other URLs are taken as URLs without a lookup
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.item) + " → " + row.type);
    const QString item = path(QString::fromUtf8(row.item));
    EXPECT_EQ(HB::pathConformsToUTI(item, QString::fromUtf8(row.type)), row.expected);
    EXPECT_EQ(HB::pathConformsToAnyOfUTIs(item, NSArray::of({u"test.none"_qs, QString::fromUtf8(row.type)})),
              row.expected);
  }
  // A URL that names no file is a URL, never a file URL, and has no type of its own.
  EXPECT_TRUE(HB::pathConformsToUTI(u"/remote/photo.jpg"_qs, kUTTypeURL.string(), false));
  EXPECT_FALSE(HB::pathConformsToUTI(u"/remote/photo.txt"_qs, kUTTypeFileURL.string(), false));
  EXPECT_TRUE(HB::pathConformsToUTI(u"/remote/photo.jpg"_qs, kUTTypeImage.string(), false));
}

TEST_F(NSURLHBFileTypeTest, URLsAnswerByTheirKindPathAndItem) {
  const Ref<NSURL> bundle = NSURL::fileURLWithPath(path(u"Bundle.hbdoc"_qs));
  EXPECT_TRUE(HB::conformsToUTI(bundle, kUTTypePackage.string()));
  EXPECT_FALSE(HB::conformsToUTI(bundle, kUTTypeText.string()));
  EXPECT_TRUE(HB::conformsToUTI(bundle, kUTTypeFileURL.string()));
  EXPECT_TRUE(HB::isEqualToUTI(bundle, u"test.hbdoc.package"_qs));
  EXPECT_EQ(joined(HB::conformingUTIs(bundle)), u"test.hbdoc.package"_qs);
  EXPECT_TRUE(HB::conformsToAnyOfUTIs(bundle, NSArray::of({kUTTypeText.string(), kUTTypeDirectory.string()})));
  EXPECT_FALSE(HB::conformsToAnyOfUTIs(bundle, NSArray::of({kUTTypeText.string()})));

  const Ref<NSURL> remote = NSURL::URLWithString(u"https://example.com/files/report.pdf?x=1"_qs);
  EXPECT_TRUE(HB::conformsToUTI(remote, kUTTypeURL.string()));
  EXPECT_TRUE(HB::conformsToUTI(remote, kUTTypePDF.string()));  // by its extension alone
  EXPECT_FALSE(HB::conformsToUTI(remote, kUTTypeFileURL.string()));
  EXPECT_TRUE(HB::conformsToAnyOfUTIs(nullptr, NSArray::array()));
  EXPECT_FALSE(HB::conformsToAnyOfUTIs(nullptr, NSArray::of({kUTTypeItem.string()})));
}

TEST_F(NSURLHBFileTypeTest, EqualityAndConformingIdentifiersUseTheSameRules) {
  EXPECT_TRUE(HB::pathIsEqualToUTI(path(u"Bundle.hbdoc"_qs), u"test.hbdoc.package"_qs));
  EXPECT_FALSE(HB::pathIsEqualToUTI(path(u"Bundle.hbdoc"_qs), u"test.hbdoc.flat"_qs));
  EXPECT_FALSE(HB::pathIsEqualToUTI(path(u"photo.jpg"_qs), kUTTypeImage.string()));  // conforms, not equal
  EXPECT_EQ(joined(HB::conformingUTIsOfPath(path(u"Flat.hbdoc"_qs))), u"test.hbdoc.flat"_qs);
  EXPECT_EQ(joined(HB::conformingUTIsOfPath(path(u"Missing.hbdoc"_qs))), u"test.hbdoc.package,test.hbdoc.flat"_qs);
  EXPECT_EQ(joined(HB::conformingUTIsOfPath(path(u"Missing"_qs))), u""_qs);
}

TEST_F(NSURLHBFileTypeTest, SiblingsShareAnExtensionAndThePackageKind) {
  EXPECT_EQ(joined(HB::UTIsHavingSamePathExtensionAsUTI(u"test.sibling.a"_qs)), u"test.sibling.a,test.sibling.b"_qs);
  EXPECT_EQ(joined(HB::UTIsHavingSamePathExtensionAsUTI(u"test.sibling.package"_qs)), u"test.sibling.package"_qs);
  EXPECT_EQ(joined(HB::UTIsHavingSamePathExtensionAsUTI(u"public.folder"_qs)), u"public.folder"_qs);
  EXPECT_EQ(joined(HB::arrayByCompletingUTIs(NSArray::of({u"test.sibling.b"_qs, u"test.sibling.package"_qs,
                                                          u"test.sibling.a"_qs}))),
            u"test.sibling.b,test.sibling.a,test.sibling.package"_qs);
}

TEST_F(NSURLHBFileTypeTest, ExtensionsAndMIMETypesMapBothWays) {
  EXPECT_EQ(joined(HB::UTIsForPathExtension(u"sib"_qs)), u"test.sibling.package,test.sibling.b,test.sibling.a"_qs);
  EXPECT_EQ(joined(HB::UTIsForPathExtension(u""_qs)), u""_qs);
  EXPECT_EQ(joined(HB::MIMETypesForPathExtension(u"sib"_qs)), u"application/x-sib-a"_qs);  // types without one skipped
  EXPECT_EQ(joined(HB::UTIsForMIMEType(u"text/x-hbdoc"_qs)), u"test.hbdoc.flat"_qs);
  EXPECT_EQ(HB::preferredExtensionForUTI(u"public.jpeg"_qs), u"jpeg"_qs);
  EXPECT_EQ(joined(HB::pathExtensionsForUTI(u"test.sibling.b"_qs)), u"sib,sib2"_qs);
  EXPECT_EQ(HB::MIMETypeForFileType(u"com.adobe.pdf"_qs), u"application/pdf"_qs);
  EXPECT_TRUE(HB::MIMETypeForFileType(u"test.sibling.b"_qs).isNull());
  EXPECT_FALSE(HB::usesFileTypeMap());
}

}  // namespace
