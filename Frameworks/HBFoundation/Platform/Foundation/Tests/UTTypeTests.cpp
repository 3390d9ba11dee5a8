// UTType: conformance through declared parents, lookups by tag, registered declarations and
// the type of items on disk.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/UTType.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString joined(const Ref<NSArray>& array) { return array ? array->componentsJoinedByString(u","_qs) : u"nil"_qs; }

Ref<NSDictionary> declaration(const QString& identifier, const QStringList& parents, const QStringList& extensions,
                              const QStringList& mimeTypes = {}) {
  auto array = [](const QStringList& strings) {
    std::vector<Id> elements(strings.begin(), strings.end());
    return NSArray::arrayWithVector(std::move(elements));
  };
  return NSDictionary::of({{kUTTypeIdentifierKey.string(), identifier},
                           {kUTTypeConformsToKey.string(), array(parents)},
                           {kUTTypeTagSpecificationKey.string(),
                            NSDictionary::of({{kUTTagClassFilenameExtension.string(), array(extensions)},
                                              {kUTTagClassMIMEType.string(), array(mimeTypes)}})}});
}

TEST(UTType, ConformanceFollowsDeclaredParents) {
  struct Row {
    const char* type;
    const char* conformsTo;
    bool expected;
  };
  const Row rows[] = {
      {"public.jpeg", "public.jpeg", true},
      {"public.jpeg", "public.image", true},
      {"public.jpeg", "public.data", true},
      {"public.jpeg", "public.item", true},
      {"public.jpeg", "public.content", true},  // through public.image's second parent
      {"PUBLIC.JPEG", "Public.Image", true},    // identifiers ignore case
      {"public.jpeg", "public.text", false},
      {"public.image", "public.jpeg", false},   // never downwards
      {"public.file-url", "public.url", true},
      {"com.apple.rtfd", "com.apple.package", true},
      {"public.folder", "com.apple.package", false},
      {"public.zip-archive", "public.archive", true},
      {"org.openxmlformats.wordprocessingml.document", "public.zip-archive", true},
      {"unknown.type", "unknown.type", true},
      {"unknown.type", "public.item", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " → " + row.conformsTo);
    EXPECT_EQ(UTTypeConformsTo(QString::fromUtf8(row.type), QString::fromUtf8(row.conformsTo)), row.expected);
  }
}

TEST(UTType, TagsAnswerIdentifiersAndIdentifiersTheirTags) {
  EXPECT_EQ(joined(UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension.string(), u"JPG"_qs, QString())),
            u"public.jpeg"_qs);
  EXPECT_EQ(joined(UTTypeCreateAllIdentifiersForTag(kUTTagClassMIMEType.string(), u"application/PDF"_qs, QString())),
            u"com.adobe.pdf"_qs);
  EXPECT_EQ(joined(UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension.string(), u"nosuchext"_qs, QString())),
            u""_qs);
  EXPECT_EQ(joined(UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension.string(), u"svg"_qs,
                                                    kUTTypeXML.string())),
            u"public.svg-image"_qs);
  EXPECT_EQ(UTTypeCopyPreferredTagWithClass(u"public.jpeg"_qs, kUTTagClassFilenameExtension.string()), u"jpeg"_qs);
  EXPECT_EQ(joined(UTTypeCopyAllTagsWithClass(u"public.jpeg"_qs, kUTTagClassFilenameExtension.string())),
            u"jpeg,jpg,jpe"_qs);
  EXPECT_EQ(UTTypeCopyPreferredTagWithClass(u"public.html"_qs, kUTTagClassMIMEType.string()), u"text/html"_qs);
  EXPECT_TRUE(UTTypeCopyPreferredTagWithClass(u"public.folder"_qs, kUTTagClassFilenameExtension.string()).isNull());
  EXPECT_FALSE(UTTypeCopyAllTagsWithClass(u"unknown.type"_qs, kUTTagClassFilenameExtension.string()));
  const Ref<NSDictionary> pdf = UTTypeCopyDeclaration(u"com.adobe.pdf"_qs);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(Boxing<QString>::unbox(pdf->objectForKey(kUTTypeIdentifierKey.string())), u"com.adobe.pdf"_qs);
  EXPECT_FALSE(UTTypeCopyDeclaration(u"unknown.type"_qs));
}

TEST(UTType, RegisteredDeclarationsComeFirstAndJoinTheGraph) {
  UTTypeRegisterDeclarations(NSArray::of({
      declaration(u"test.utttype.base"_qs, {u"public.data"_qs}, {}),
      declaration(u"test.utttype.plan"_qs, {u"test.utttype.base"_qs}, {u"plan"_qs, u"heic"_qs}, {u"application/x-plan"_qs}),
  }));
  EXPECT_TRUE(UTTypeConformsTo(u"test.utttype.plan"_qs, u"public.item"_qs));
  EXPECT_EQ(joined(UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension.string(), u"heic"_qs, QString())),
            u"test.utttype.plan,public.heic"_qs);
  EXPECT_EQ(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension.string(), u"heic"_qs,
                                                  kUTTypeImage.string()),
            u"public.heic"_qs);
  // A cycle in declarations does not hang the search.
  UTTypeRegisterDeclarations(NSArray::of({declaration(u"test.utttype.cycleA"_qs, {u"test.utttype.cycleB"_qs}, {}),
                                          declaration(u"test.utttype.cycleB"_qs, {u"test.utttype.cycleA"_qs}, {})}));
  EXPECT_FALSE(UTTypeConformsTo(u"test.utttype.cycleA"_qs, u"public.item"_qs));
  EXPECT_TRUE(UTTypeConformsTo(u"test.utttype.cycleA"_qs, u"test.utttype.cycleB"_qs));
}

TEST(UTType, ItemsOnDiskHaveTheTypeOfTheirKindAndExtension) {
  QTemporaryDir folder;
  auto make = [&](const QString& name) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  make(u"photo.JPG"_qs);
  make(u"unknown.zzz"_qs);
  make(u".profile"_qs);
  ASSERT_TRUE(QDir(folder.path()).mkpath(u"Notes.rtfd"_qs));
  ASSERT_TRUE(QDir(folder.path()).mkpath(u"plain.d"_qs));
  ASSERT_TRUE(QDir(folder.path()).mkpath(u"folder.pdf"_qs));  // a folder is no PDF file
  ASSERT_EQ(::symlink("photo.JPG", QFile::encodeName(folder.filePath(u"link.jpg"_qs)).constData()), 0);
  struct Row {
    QString name;
    QString type;
  };
  const Row rows[] = {
      {u"photo.JPG"_qs, u"public.jpeg"_qs},      {u"unknown.zzz"_qs, u"public.data"_qs},
      {u".profile"_qs, u"public.data"_qs},       {u"Notes.rtfd"_qs, u"com.apple.rtfd"_qs},
      {u"plain.d"_qs, u"public.folder"_qs},      {u"folder.pdf"_qs, u"public.folder"_qs},
      {u"link.jpg"_qs, u"public.symlink"_qs},    {u"missing.txt"_qs, QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    EXPECT_EQ(UTTypeIdentifierOfItemAtPath(folder.filePath(row.name)), row.type);
  }
}

}  // namespace
