// HBFileWrapper family: a real folder tree read from disk and written back, the attributes
// kept, names that would leave the folder, links met while writing, equality and the archive.
#include "HBFoundation/Files/HBDirectoryWrapper.h"
#include "HBFoundation/Files/HBFileWrapper.h"
#include "HBFoundation/Files/HBRegularFileWrapper.h"
#include "HBFoundation/Files/HBSymbolicLinkWrapper.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSExtendedAttributes.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiverUID.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Testing/HBKeyedArchiveEditing.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

Ref<NSURL> fileURL(const QString& path) { return NSURL::fileURLWithPath(path); }

void writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Ref<HBRegularFileWrapper> file(const QString& name, const QByteArray& data, const Ref<NSDictionary>& attributes = nullptr) {
  return HBRegularFileWrapper::alloc()->initWithFilenameAttributesDataContentsResourceContents(name, attributes, data,
                                                                                               QByteArray());
}

Ref<HBDirectoryWrapper> folder(const QString& name, std::initializer_list<std::pair<QString, Ref<HBFileWrapper>>> children) {
  const Ref<NSMutableDictionary> byName = NSMutableDictionary::dictionary();
  for (const auto& [key, child] : children) byName->setObjectForKey(child, key);
  return HBDirectoryWrapper::alloc()->initWithFilenameAttributesWrappersByName(name, nullptr, byName);
}

class HBFileWrapperDisk : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path(const QString& relative) const { return dir_.filePath(relative); }
  QTemporaryDir dir_;
};

TEST_F(HBFileWrapperDisk, AFolderTreeWrittenAndReadBackKeepsNamesDataLinksAndAttributes) {
  // The tree on disk: a package-like folder with a hidden file, a nested folder, a link.
  ASSERT_TRUE(QDir().mkpath(path(u"tree/sub"_qs)));
  writeFile(path(u"tree/a.txt"_qs), "alpha");
  writeFile(path(u"tree/.hidden"_qs), "");
  writeFile(path(u"tree/sub/b.bin"_qs), QByteArray("\x00\x01\x02", 3));
  ASSERT_EQ(::symlink("../a.txt", QFile::encodeName(path(u"tree/sub/link"_qs)).constData()), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path(u"tree/a.txt"_qs)).constData(), 0640), 0);
  const bool hasExtendedAttributes =
      NS::setExtendedAttribute(path(u"tree/a.txt"_qs), u"hollbeck.test"_qs, false, "value") == 0;
  const Ref<NSDictionary> attributesWithDate = NSDictionary::of(
      {{NSFileModificationDate.string(), NSDate::dateWithTimeIntervalSinceReferenceDate(600000000)}});
  ASSERT_TRUE(NSFileManager::defaultManager()->setAttributesOfItemAtPathError(attributesWithDate,
                                                                             path(u"tree/sub/b.bin"_qs), nullptr));

  Ref<NSError> error;
  const Ref<HBDirectoryWrapper> read =
      HBFileWrapper::wrapperWithURLError(fileURL(path(u"tree"_qs)), &error).as<HBDirectoryWrapper>();
  ASSERT_TRUE(read) << NS::description(error).toStdString();
  EXPECT_EQ(read->filename(), u"tree"_qs);
  EXPECT_EQ(read->wrappersByName()->count(), 3u);
  const Ref<HBRegularFileWrapper> a = read->wrappersByName()->objectForKey(u"a.txt"_qs).as<HBRegularFileWrapper>();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->dataContents(), QByteArray("alpha"));
  EXPECT_TRUE(a->resourceContents().isNull());  // no resource forks here
  EXPECT_EQ(a->attributes()->objectForKey(NSFilePosixPermissions).as<NSNumber>()->integerValue(), 0640);
  if (hasExtendedAttributes) EXPECT_EQ(NS::description(a->extendedAttributes()->objectForKey(u"hollbeck.test"_qs)), u"value"_qs);
  const Ref<HBRegularFileWrapper> hidden = read->wrappersByName()->objectForKey(u".hidden"_qs).as<HBRegularFileWrapper>();
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->dataContents().isNull());  // empty, not absent
  const Ref<HBDirectoryWrapper> sub = read->wrappersByName()->objectForKey(u"sub"_qs).as<HBDirectoryWrapper>();
  ASSERT_TRUE(sub);
  const Ref<HBSymbolicLinkWrapper> link = sub->wrappersByName()->objectForKey(u"link"_qs).as<HBSymbolicLinkWrapper>();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->destinationPath(), u"../a.txt"_qs);
  EXPECT_EQ(read->size(), 5u + 3u + 8u);
  QStringList sorted;
  for (const Id& child : NS::enumerable(read->sortedWrappers())) sorted << child.as<HBFileWrapper>()->filename();
  EXPECT_EQ(sorted, (QStringList{u".hidden"_qs, u"a.txt"_qs, u"sub"_qs}));

  // Written elsewhere and read again, the tree is equal (dates, permissions, attributes kept).
  ASSERT_TRUE(read->writeToURLError(fileURL(path(u"copy"_qs)), &error)) << NS::description(error).toStdString();
  EXPECT_EQ(readFile(path(u"copy/sub/b.bin"_qs)), QByteArray("\x00\x01\x02", 3));
  EXPECT_EQ(QFile::symLinkTarget(path(u"copy/sub/link"_qs)), QFileInfo(path(u"copy/a.txt"_qs)).absoluteFilePath());
  const Ref<HBFileWrapper> again = HBFileWrapper::wrapperWithURLFilenameError(fileURL(path(u"copy"_qs)), u"tree"_qs, &error);
  ASSERT_TRUE(again) << NS::description(error).toStdString();
  // Creation dates cannot be set on Linux, so the copy is compared by its stable parts.
  const Ref<HBDirectoryWrapper> copy = again.as<HBDirectoryWrapper>();
  ASSERT_TRUE(copy);
  const Ref<HBRegularFileWrapper> copiedB =
      copy->wrappersByName()->objectForKey(u"sub"_qs).as<HBDirectoryWrapper>()->wrappersByName()->objectForKey(u"b.bin"_qs).as<HBRegularFileWrapper>();
  EXPECT_TRUE(NS::isEqual(copiedB->attributes()->objectForKey(NSFileModificationDate),
                          NSDate::dateWithTimeIntervalSinceReferenceDate(600000000)));
  const Ref<HBRegularFileWrapper> copiedA = copy->wrappersByName()->objectForKey(u"a.txt"_qs).as<HBRegularFileWrapper>();
  EXPECT_TRUE(NS::isEqual(copiedA->attributes()->objectForKey(NSFilePosixPermissions),
                          a->attributes()->objectForKey(NSFilePosixPermissions)));
  EXPECT_TRUE(NS::isEqual(copiedA->extendedAttributes(), a->extendedAttributes()));
  EXPECT_TRUE(NS::isEqual(copy->wrappersByName()->objectForKey(u"sub"_qs).as<HBDirectoryWrapper>()->wrappersByName()->objectForKey(u"link"_qs), link));
}

TEST_F(HBFileWrapperDisk, NothingToReadGivesCode40AndASocketGivesNoWrapperAndNoError) {
  ASSERT_EQ(::symlink("missing", QFile::encodeName(path(u"dangling"_qs)).constData()), 0);
  for (const QString& name : {u"absent"_qs, u"dangling"_qs}) {
    SCOPED_TRACE(name.toStdString());
    Ref<NSError> error;
    EXPECT_FALSE(HBFileWrapper::wrapperWithURLError(fileURL(path(name)), &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, HBErrorCodeNothingToLoadAtURL));
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray socketPath = QFile::encodeName(path(u"s"_qs));
  if (size_t(socketPath.size()) >= sizeof(address.sun_path)) GTEST_SKIP() << "temporary path too long for a socket";
  std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  Ref<NSError> error;
  EXPECT_FALSE(HBFileWrapper::wrapperWithURLError(fileURL(path(u"s"_qs)), &error));
  EXPECT_FALSE(error);
  ::close(fd);
}

TEST_F(HBFileWrapperDisk, WritingNeverLeavesTheTargetFolder) {
  ASSERT_TRUE(QDir().mkpath(path(u"outside"_qs)));
  struct Row {
    const char* name;
    QString childName;
  };
  const Row rows[] = {
      {"ParentFolder", u".."_qs},
      {"PathSeparator", u"../outside/evil"_qs},
      {"Empty", u""_qs},
      {"CurrentFolder", u"."_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString target = path(QString::fromLatin1(row.name));
    const Ref<HBDirectoryWrapper> wrapper = folder(u"w"_qs, {{row.childName, file(u"evil"_qs, "x")}});
    Ref<NSError> error;
    EXPECT_FALSE(wrapper->writeToURLError(fileURL(target), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 514);
    EXPECT_FALSE(QFile::exists(path(u"outside/evil"_qs)));
    EXPECT_FALSE(QFile::exists(path(u"evil"_qs)));
  }
  // A link already in the target is not followed, by a folder nor by a file.
  ASSERT_TRUE(QDir().mkpath(path(u"target"_qs)));
  ASSERT_EQ(::symlink(QFile::encodeName(path(u"outside"_qs)).constData(), QFile::encodeName(path(u"target/sub"_qs)).constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(path(u"outside/f"_qs)).constData(), QFile::encodeName(path(u"target/f"_qs)).constData()), 0);
  for (const Ref<HBFileWrapper>& child : {Ref<HBFileWrapper>(folder(u"sub"_qs, {{u"x"_qs, file(u"x"_qs, "x")}})),
                                          Ref<HBFileWrapper>(file(u"f"_qs, "x"))}) {
    SCOPED_TRACE(child->filename().toStdString());
    const Ref<HBDirectoryWrapper> wrapper = folder(u"target"_qs, {{child->filename(), child}});
    Ref<NSError> error;
    EXPECT_FALSE(wrapper->writeToURLError(fileURL(path(u"target"_qs)), &error));
    EXPECT_TRUE(error);
  }
  EXPECT_TRUE(QDir(path(u"outside"_qs)).isEmpty());
}

TEST(HBFileWrapper, AWrapperWithoutDataCannotBeWritten) {
  QTemporaryDir dir;
  Ref<NSError> error;
  EXPECT_FALSE(file(u"a"_qs, QByteArray())->writeToURLError(fileURL(dir.filePath(u"a"_qs)), &error));
  EXPECT_FALSE(error);
  EXPECT_FALSE(QFile::exists(dir.filePath(u"a"_qs)));
}

TEST(HBFileWrapper, EqualityAndHash) {
  const Ref<NSDictionary> attributes = NSDictionary::of({{NSFilePosixPermissions.string(), NSNumber::numberWithInt(0644)}});
  const Ref<HBFileWrapper> a = file(u"a"_qs, "x", attributes);
  struct Row {
    const char* name;
    Ref<HBFileWrapper> other;
    bool equal;
  };
  const Row rows[] = {
      {"Same", file(u"a"_qs, "x", NSDictionary::of({{NSFilePosixPermissions.string(), NSNumber::numberWithInt(0644)}})), true},
      {"OtherData", file(u"a"_qs, "y", attributes), false},
      {"OtherName", file(u"b"_qs, "x", attributes), false},
      {"NoAttributes", file(u"a"_qs, "x"), false},
      {"LinkOfSameName", HBSymbolicLinkWrapper::alloc()->initWithFilenameAttributesDestinationPath(u"a"_qs, attributes, u"x"_qs), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NS::isEqual(a, row.other), row.equal);
    EXPECT_EQ(NS::isEqual(row.other, a), row.equal);
    if (row.equal) EXPECT_EQ(a->hash(), row.other->hash());
  }
  // Folders: equal children under equal keys; an extra child makes them differ both ways.
  const Ref<HBDirectoryWrapper> one = folder(u"f"_qs, {{u"a"_qs, file(u"a"_qs, "x")}});
  const Ref<HBDirectoryWrapper> two = folder(u"f"_qs, {{u"a"_qs, file(u"a"_qs, "x")}, {u"b"_qs, file(u"b"_qs, "y")}});
  EXPECT_TRUE(NS::isEqual(one, folder(u"f"_qs, {{u"a"_qs, file(u"a"_qs, "x")}})));
  EXPECT_FALSE(NS::isEqual(one, two));
  EXPECT_FALSE(NS::isEqual(two, one));
  EXPECT_EQ(two->size(), 2u);
}

TEST(HBFileWrapper, KeyedArchiveReadsBackEqual) {
  const Ref<NSDictionary> attributes = NSDictionary::of(
      {{NSFilePosixPermissions.string(), NSNumber::numberWithInt(0755)},
       {NSFileModificationDate.string(), NSDate::dateWithTimeIntervalSinceReferenceDate(12345)},
       {HBFileWrapperExtendedAttributesKey.string(), NSDictionary::of({{Id(u"k"_qs), Id(u"v"_qs)}})}});
  const Ref<HBDirectoryWrapper> tree = folder(
      u"root"_qs, {{u"a"_qs, file(u"a"_qs, "data", attributes)},
                   {u"l"_qs, HBSymbolicLinkWrapper::alloc()->initWithFilenameAttributesDestinationPath(u"l"_qs, nullptr, u"/x"_qs)},
                   {u"r"_qs, HBRegularFileWrapper::alloc()->initWithFilenameAttributesDataContentsResourceContents(
                                 u"r"_qs, nullptr, "d", "fork")},
                   {u"sub"_qs, folder(u"sub"_qs, {{u"e"_qs, file(u"e"_qs, "")}})}});
  const QByteArray data = tree->serializedRepresentation();
  ASSERT_FALSE(data.isNull());
  const Ref<HBFileWrapper> back = HBFileWrapper::wrapperWithSerializedRepresentation(data);
  ASSERT_TRUE(back);
  EXPECT_TRUE(NS::isEqual(back, tree));
  EXPECT_EQ(back->hash(), tree->hash());
  EXPECT_FALSE(HBFileWrapper::wrapperWithSerializedRepresentation(QByteArray()));
  EXPECT_FALSE(HBFileWrapper::wrapperWithSerializedRepresentation("not an archive"));
  // An archive whose root is another class is refused.
  const QByteArray otherRoot =
      NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(NSDictionary::dictionary(), true, nullptr);
  EXPECT_FALSE(HBFileWrapper::wrapperWithSerializedRepresentation(otherRoot));
}

TEST(HBFileWrapper, DamagedKeyedArchivesFailWithAnError) {
  const Ref<HBDirectoryWrapper> tree = folder(u"root"_qs, {{u"a"_qs, file(u"a"_qs, "data")}});
  const QByteArray data = tree->serializedRepresentation();
  struct Row {
    const char* from;
    const char* to;
  };
  for (const Row& row : {Row{"filename", "wrappers"}, Row{"wrappers", "filename"}, Row{"wrappers", "attributes"}}) {
    SCOPED_TRACE(std::string(row.from) + " as " + row.to);
    const QByteArray damaged = HB::Testing::keyedArchiveWithRootEdited(
        data, [&](const Ref<NSMutableArray>&, const Ref<NSMutableDictionary>& root) {
          root->setObjectForKey(root->objectForKey(QString::fromLatin1(row.from)), QString::fromLatin1(row.to));
        });
    for (const bool secure : {true, false}) {
      SCOPED_TRACE(secure ? "secure" : "not secure");
      const Ref<NSKeyedUnarchiver> reader = NSKeyedUnarchiver::alloc()->initForReadingFromDataError(damaged, nullptr);
      ASSERT_TRUE(reader);
      reader->setRequiresSecureCoding(secure);
      EXPECT_FALSE(reader->decodeObjectOfClassForKey(HBFileWrapper::classObject(), NSKeyedArchiveRootObjectKey));
      ASSERT_TRUE(reader->error());
      EXPECT_EQ(reader->error()->code(), NSCoderReadCorruptError);
    }
  }
}

TEST(HBFileWrapper, ImageDataGetsTheExtensionOfItsType) {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "PNG"));
  const Ref<HBRegularFileWrapper> wrapper = HBFileWrapper::wrapperWithImageDataFilename(png, u"image"_qs).as<HBRegularFileWrapper>();
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(wrapper->filename(), u"image.png"_qs);
  EXPECT_EQ(wrapper->dataContents(), png);
  EXPECT_EQ(HBFileWrapper::wrapperWithImageDataFilename("no image", u"image"_qs)->filename(), u"image"_qs);
  EXPECT_FALSE(HBFileWrapper::wrapperWithImageDataFilename(QByteArray(), u"image"_qs));
}

}  // namespace
