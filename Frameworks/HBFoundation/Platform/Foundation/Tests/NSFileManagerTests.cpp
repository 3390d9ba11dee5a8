// NSFileManager: the platform's error codes, folder creation, tree copies, moves without
// replacing, replacement with a backup, listings and attributes, all in temporary folders.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSExtendedAttributes.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class NSFileManagerTest : public testing::Test {
protected:
  QString path(const QString& relative) const { return folder_.filePath(relative); }

  void write(const QString& relative, const QByteArray& contents) {
    ASSERT_TRUE(manager_->createFileAtPathContentsAttributes(path(relative), contents, nullptr)) << relative.toStdString();
  }
  QByteArray read(const QString& relative) const {
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
  }
  void makeFolder(const QString& relative) {
    ASSERT_TRUE(manager_->createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(relative), true,
                                                                                          nullptr, nullptr));
  }
  bool exists(const QString& relative) const { return manager_->fileExistsAtPath(path(relative)); }
  static uint64_t permissions(const Ref<NSDictionary>& attributes) {
    return attributes->objectForKey(NSFilePosixPermissions.string()).as<NSNumber>()->unsignedLongLongValue();
  }

  QTemporaryDir folder_;
  Ref<NSFileManager> manager_ = NSFileManager::defaultManager();
};

// Every failure names the platform's code and keeps the errno underneath.
TEST_F(NSFileManagerTest, FailuresCarryThePlatformCodeAndTheErrno) {
  write(u"file"_qs, "x");
  makeFolder(u"folder"_qs);
  write(u"folder/inside"_qs, "y");
  struct Row {
    const char* name;
    std::function<bool(Ref<NSError>*)> operation;
    int64_t code;
    int errorNumber;
  };
  NSFileManager* m = manager_.get();
  const Row rows[] = {
      {"RemoveMissing", [&](Ref<NSError>* e) { return m->removeItemAtPathError(path(u"none"_qs), e); }, 4, ENOENT},
      {"ListMissing",
       [&](Ref<NSError>* e) { return bool(m->contentsOfDirectoryAtPathError(path(u"none"_qs), e)); }, 260, ENOENT},
      {"ListFile", [&](Ref<NSError>* e) { return bool(m->contentsOfDirectoryAtPathError(path(u"file"_qs), e)); },
       260, ENOTDIR},
      {"AttributesOfMissing",
       [&](Ref<NSError>* e) { return bool(m->attributesOfItemAtPathError(path(u"none"_qs), e)); }, 260, ENOENT},
      {"MakeExistingFolderAlone",
       [&](Ref<NSError>* e) {
         return m->createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(u"folder"_qs), false,
                                                                                   nullptr, e);
       },
       516, EEXIST},
      {"MakeWithoutParent",
       [&](Ref<NSError>* e) {
         return m->createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(u"a/b"_qs), false, nullptr, e);
       },
       4, ENOENT},
      {"MakeOverFile",
       [&](Ref<NSError>* e) {
         return m->createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(u"file"_qs), true, nullptr, e);
       },
       516, EEXIST},
      {"MakeBelowFile",
       [&](Ref<NSError>* e) {
         return m->createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(u"file/sub/deeper"_qs), true,
                                                                                   nullptr, e);
       },
       512, ENOTDIR},
      {"CopyOntoExisting",
       [&](Ref<NSError>* e) { return m->copyItemAtPathToPathError(path(u"file"_qs), path(u"folder"_qs), e); }, 516,
       EEXIST},
      {"CopyMissing",
       [&](Ref<NSError>* e) { return m->copyItemAtPathToPathError(path(u"none"_qs), path(u"copy"_qs), e); }, 260,
       ENOENT},
      {"MoveOntoExisting",
       [&](Ref<NSError>* e) { return m->moveItemAtPathToPathError(path(u"folder"_qs), path(u"file"_qs), e); }, 516,
       EEXIST},
      {"MoveMissing",
       [&](Ref<NSError>* e) { return m->moveItemAtPathToPathError(path(u"none"_qs), path(u"moved"_qs), e); }, 4,
       ENOENT},
      {"LinkOntoExisting",
       [&](Ref<NSError>* e) { return m->linkItemAtPathToPathError(path(u"file"_qs), path(u"folder"_qs), e); }, 516,
       EEXIST},
      {"RemoveBelowFile",
       [&](Ref<NSError>* e) { return m->removeItemAtPathError(path(u"file/x"_qs), e); }, 512, ENOTDIR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_FALSE(row.operation(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
    EXPECT_EQ(error->code(), row.code);
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->domain(), NSPOSIXErrorDomain.string());
    EXPECT_EQ(error->underlyingError()->code(), row.errorNumber);
    EXPECT_FALSE(Boxing<QString>::unbox(error->userInfo()->objectForKey(NSFilePathErrorKey.string())).isEmpty());
    EXPECT_FALSE(row.operation(nullptr));  // no error wanted: still fails, writes nothing
  }
  // Nothing of the failed operations was changed.
  EXPECT_EQ(read(u"file"_qs), "x");
  EXPECT_EQ(read(u"folder/inside"_qs), "y");
}

TEST_F(NSFileManagerTest, WithoutWritePermissionTheWriteCodeIs513) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  makeFolder(u"locked"_qs);
  ASSERT_EQ(::chmod(QFile::encodeName(path(u"locked"_qs)).constData(), 0500), 0);
  Ref<NSError> error;
  EXPECT_FALSE(manager_->createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(u"locked/sub"_qs), true,
                                                                                         nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 513);
  ::chmod(QFile::encodeName(path(u"locked"_qs)).constData(), 0700);
}

TEST_F(NSFileManagerTest, IntermediateFoldersAreMadeWithTheGivenAttributes) {
  const Ref<NSDictionary> attributes = NSDictionary::of({{NSFilePosixPermissions.string(), NS::box(0750)}});
  Ref<NSError> error;
  ASSERT_TRUE(manager_->createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(u"a/b/c"_qs), true,
                                                                                        attributes, &error));
  for (const QString& made : {u"a"_qs, u"a/b"_qs, u"a/b/c"_qs}) {
    SCOPED_TRACE(made.toStdString());
    bool isDirectory = false;
    EXPECT_TRUE(manager_->fileExistsAtPathIsDirectory(path(made), &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(permissions(manager_->attributesOfItemAtPathError(path(made), nullptr)), 0750u);
  }
  // An existing folder is success with intermediates, and its attributes stay.
  EXPECT_TRUE(manager_->createDirectoryAtPathWithIntermediateDirectoriesAttributesError(
      path(u"a"_qs), true, NSDictionary::of({{NSFilePosixPermissions.string(), NS::box(0700)}}), &error));
  EXPECT_EQ(permissions(manager_->attributesOfItemAtPathError(path(u"a"_qs), nullptr)), 0750u);
}

TEST_F(NSFileManagerTest, CopyTakesTheWholeTreeWithLinksModesDatesAndAttributes) {
  makeFolder(u"source/sub"_qs);
  write(u"source/sub/data"_qs, "payload");
  write(u"source/.hidden"_qs, "h");
  ASSERT_TRUE(manager_->createSymbolicLinkAtPathWithDestinationPathError(path(u"source/link"_qs), u"sub/data"_qs,
                                                                         nullptr));
  ASSERT_EQ(NS::setExtendedAttribute(path(u"source/sub/data"_qs), u"hollbeck.tag"_qs, true, "blue"), 0);
  const Ref<NSDate> past = NSDate::dateWithTimeIntervalSince1970(1000000000.5);
  ASSERT_TRUE(manager_->setAttributesOfItemAtPathError(
      NSDictionary::of({{NSFilePosixPermissions.string(), NS::box(0640)}, {NSFileModificationDate.string(), past}}),
      path(u"source/sub/data"_qs), nullptr));

  Ref<NSError> error;
  ASSERT_TRUE(manager_->copyItemAtPathToPathError(path(u"source"_qs), path(u"copy"_qs), &error));
  EXPECT_EQ(read(u"copy/sub/data"_qs), "payload");
  EXPECT_EQ(read(u"copy/.hidden"_qs), "h");
  EXPECT_EQ(manager_->destinationOfSymbolicLinkAtPathError(path(u"copy/link"_qs), nullptr), u"sub/data"_qs);
  const Ref<NSDictionary> copied = manager_->attributesOfItemAtPathError(path(u"copy/sub/data"_qs), nullptr);
  EXPECT_EQ(permissions(copied), 0640u);
  EXPECT_NEAR(copied->objectForKey(NSFileModificationDate.string()).as<NSDate>()->timeIntervalSince1970(),
              past->timeIntervalSince1970(), 1e-6);
  QByteArray tag;
  EXPECT_EQ(NS::getExtendedAttribute(path(u"copy/sub/data"_qs), u"hollbeck.tag"_qs, true, tag), 0);
  EXPECT_EQ(tag, "blue");
  EXPECT_EQ(read(u"source/sub/data"_qs), "payload");  // the source stays
}

TEST_F(NSFileManagerTest, AFailedCopyLeavesNothingBehind) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads everything";
  makeFolder(u"source/open"_qs);
  write(u"source/open/a"_qs, "a");
  makeFolder(u"source/sealed"_qs);
  ASSERT_EQ(::chmod(QFile::encodeName(path(u"source/sealed"_qs)).constData(), 0), 0);
  Ref<NSError> error;
  EXPECT_FALSE(manager_->copyItemAtPathToPathError(path(u"source"_qs), path(u"copy"_qs), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 257);
  EXPECT_FALSE(exists(u"copy"_qs));
  ::chmod(QFile::encodeName(path(u"source/sealed"_qs)).constData(), 0700);
}

TEST_F(NSFileManagerTest, MoveRenamesAndNeverReplaces) {
  makeFolder(u"from/inner"_qs);
  write(u"from/inner/x"_qs, "x");
  write(u"taken"_qs, "keep me");
  ASSERT_TRUE(manager_->moveItemAtPathToPathError(path(u"from"_qs), path(u"to"_qs), nullptr));
  EXPECT_FALSE(exists(u"from"_qs));
  EXPECT_EQ(read(u"to/inner/x"_qs), "x");
  EXPECT_FALSE(manager_->moveItemAtPathToPathError(path(u"to"_qs), path(u"taken"_qs), nullptr));
  EXPECT_EQ(read(u"taken"_qs), "keep me");
  EXPECT_TRUE(exists(u"to/inner/x"_qs));
}

TEST_F(NSFileManagerTest, RemoveTakesFoldersWithContentsAndLinksNotTheirTargets) {
  makeFolder(u"tree/a/b"_qs);
  write(u"tree/a/b/c"_qs, "c");
  write(u"target"_qs, "t");
  ASSERT_TRUE(manager_->createSymbolicLinkAtPathWithDestinationPathError(path(u"tree/link"_qs), path(u"target"_qs),
                                                                         nullptr));
  ASSERT_TRUE(manager_->removeItemAtPathError(path(u"tree"_qs), nullptr));
  EXPECT_FALSE(exists(u"tree"_qs));
  EXPECT_EQ(read(u"target"_qs), "t");
}

TEST_F(NSFileManagerTest, ReplaceSwapsInTheNewItemAndKeepsOrDropsTheBackup) {
  struct Row {
    const char* name;
    bool folders;
    const char* backupName;  // nullptr: none
    NSFileManagerItemReplacementOptions options;
    bool backupStays;
  };
  const Row rows[] = {
      {"FileWithoutBackup", false, nullptr, NSFileManagerItemReplacementOptions(0), false},
      {"FileBackupDropped", false, "old", NSFileManagerItemReplacementOptions(0), false},
      {"FileBackupKept", false, "old", NSFileManagerItemReplacementWithoutDeletingBackupItem, true},
      {"FolderWithoutBackup", true, nullptr, NSFileManagerItemReplacementOptions(0), false},
      {"FolderBackupKept", true, "old", NSFileManagerItemReplacementWithoutDeletingBackupItem, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString base = QString::fromUtf8(row.name);
    makeFolder(base);
    const QString original = base + u"/doc"_qs, replacement = base + u"/new"_qs;
    if (row.folders) {
      makeFolder(original);
      write(original + u"/content"_qs, "old");
      write(original + u"/onlyOld"_qs, "o");
      makeFolder(replacement);
      write(replacement + u"/content"_qs, "new");
    } else {
      write(original, "old");
      write(replacement, "new");
    }
    const QString backupName = row.backupName ? QString::fromUtf8(row.backupName) : QString();
    QString resulting;
    Ref<NSError> error;
    ASSERT_TRUE(manager_->replaceItemAtPathWithItemAtPathBackupItemNameOptionsResultingItemPathError(
        path(original), path(replacement), backupName, row.options, &resulting, &error));
    EXPECT_EQ(resulting, path(original));
    EXPECT_EQ(read(row.folders ? original + u"/content"_qs : original), "new");
    if (row.folders) {
      EXPECT_FALSE(exists(original + u"/onlyOld"_qs));
    }
    EXPECT_FALSE(exists(replacement));
    const QString backup = base + u"/old"_qs;
    EXPECT_EQ(exists(backup), row.backupStays);
    if (row.backupStays) {
      EXPECT_EQ(read(row.folders ? backup + u"/content"_qs : backup), "old");
    }
  }
}

TEST_F(NSFileManagerTest, ReplaceRefusesABackupNameThatLeavesTheFolder) {
  write(u"doc"_qs, "old");
  write(u"new"_qs, "new");
  for (const QString& name : {u"../escape"_qs, u".."_qs, u""_qs, u"a/b"_qs, QString(u"a\0b"_qs)}) {
    SCOPED_TRACE(name.toStdString());
    Ref<NSError> error;
    EXPECT_FALSE(manager_->replaceItemAtPathWithItemAtPathBackupItemNameOptionsResultingItemPathError(
        path(u"doc"_qs), path(u"new"_qs), name, NSFileManagerItemReplacementWithoutDeletingBackupItem, nullptr,
        &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->underlyingError()->code(), EINVAL);
  }
  EXPECT_EQ(read(u"doc"_qs), "old");
  EXPECT_EQ(read(u"new"_qs), "new");
}

TEST_F(NSFileManagerTest, ReplacingAMissingOriginalMovesTheNewItemIn) {
  write(u"new"_qs, "new");
  ASSERT_TRUE(manager_->replaceItemAtPathWithItemAtPathBackupItemNameOptionsResultingItemPathError(
      path(u"doc"_qs), path(u"new"_qs), QString(), NSFileManagerItemReplacementOptions(0), nullptr, nullptr));
  EXPECT_EQ(read(u"doc"_qs), "new");
  EXPECT_FALSE(exists(u"new"_qs));
}

TEST_F(NSFileManagerTest, ListingsAreSortedAndWalkParentsBeforeChildren) {
  makeFolder(u"root/b/deep"_qs);
  makeFolder(u"root/a"_qs);
  write(u"root/b/deep/x"_qs, "");
  write(u"root/.dot"_qs, "");
  write(u"root/c"_qs, "");
  EXPECT_EQ(manager_->contentsOfDirectoryAtPathError(path(u"root"_qs), nullptr)->componentsJoinedByString(u","_qs),
            u".dot,a,b,c"_qs);
  EXPECT_EQ(manager_->subpathsOfDirectoryAtPathError(path(u"root"_qs), nullptr)->componentsJoinedByString(u","_qs),
            u".dot,a,b,b/deep,b/deep/x,c"_qs);

  QStringList visited;
  ASSERT_TRUE(manager_->enumerateSubpathsOfDirectoryAtPathErrorUsingBlock(
      path(u"root"_qs), nullptr, [&](const QString& relative, bool isDirectory, bool& skip, bool& stop) {
        visited.append(relative + (isDirectory ? u"/"_qs : u""_qs));
        if (relative == u"b"_qs) skip = true;
        if (relative == u"c"_qs) stop = true;
      }));
  EXPECT_EQ(visited.join(u','), u".dot,a/,b/,c"_qs);
}

TEST_F(NSFileManagerTest, AttributesDescribeTheItemItself) {
  write(u"file"_qs, "12345");
  ASSERT_TRUE(manager_->createSymbolicLinkAtPathWithDestinationPathError(path(u"link"_qs), path(u"file"_qs), nullptr));
  ASSERT_TRUE(manager_->createSymbolicLinkAtPathWithDestinationPathError(path(u"dangling"_qs), path(u"none"_qs),
                                                                         nullptr));
  const Ref<NSDictionary> file = manager_->attributesOfItemAtPathError(path(u"file"_qs), nullptr);
  EXPECT_EQ(Boxing<QString>::unbox(file->objectForKey(NSFileType.string())), NSFileTypeRegular.string());
  EXPECT_EQ(file->objectForKey(NSFileSize.string()).as<NSNumber>()->unsignedLongLongValue(), 5u);
  EXPECT_EQ(file->objectForKey(NSFileReferenceCount.string()).as<NSNumber>()->unsignedLongLongValue(), 1u);
  const Ref<NSDictionary> link = manager_->attributesOfItemAtPathError(path(u"link"_qs), nullptr);
  EXPECT_EQ(Boxing<QString>::unbox(link->objectForKey(NSFileType.string())), NSFileTypeSymbolicLink.string());
  EXPECT_TRUE(manager_->fileExistsAtPath(path(u"link"_qs)));       // followed
  EXPECT_FALSE(manager_->fileExistsAtPath(path(u"dangling"_qs)));  // followed to nothing
  EXPECT_TRUE(manager_->attributesOfItemAtPathError(path(u"dangling"_qs), nullptr));  // the link itself

  ASSERT_TRUE(manager_->linkItemAtPathToPathError(path(u"file"_qs), path(u"hard"_qs), nullptr));
  EXPECT_EQ(manager_->attributesOfItemAtPathError(path(u"file"_qs), nullptr)
                ->objectForKey(NSFileReferenceCount.string())
                .as<NSNumber>()
                ->unsignedLongLongValue(),
            2u);
}

TEST_F(NSFileManagerTest, FileURLsWorkLikePathsAndOtherURLsAreRefused) {
  write(u"a"_qs, "a");
  write(u".hidden"_qs, "h");
  auto url = [&](const QString& relative) { return NSURL::fileURLWithPath(path(relative)); };
  Ref<NSError> error;
  ASSERT_TRUE(manager_->copyItemAtURLToURLError(url(u"a"_qs), url(u"b"_qs), &error));
  ASSERT_TRUE(manager_->moveItemAtURLToURLError(url(u"b"_qs), url(u"c"_qs), &error));
  ASSERT_TRUE(manager_->createDirectoryAtURLWithIntermediateDirectoriesAttributesError(url(u"d/e"_qs), true, nullptr,
                                                                                      &error));
  const Ref<NSArray> visible = manager_->contentsOfDirectoryAtURLIncludingPropertiesForKeysOptionsError(
      NSURL::fileURLWithPath(folder_.path()), nullptr, NSDirectoryEnumerationSkipsHiddenFiles, &error);
  ASSERT_TRUE(visible);
  QStringList names;
  for (const Id& each : *visible) names.append(each.as<NSURL>()->lastPathComponent());
  EXPECT_EQ(names.join(u','), u"a,c,d"_qs);
  ASSERT_TRUE(manager_->removeItemAtURLError(url(u"d"_qs), &error));
  EXPECT_FALSE(exists(u"d"_qs));
  EXPECT_FALSE(manager_->removeItemAtURLError(url(u"d"_qs), &error));
  EXPECT_EQ(error->code(), 4);

  const Ref<NSURL> remote = NSURL::URLWithString(u"https://example.com/a"_qs);
  EXPECT_FALSE(manager_->copyItemAtURLToURLError(remote, url(u"x"_qs), &error));
  EXPECT_EQ(error->code(), 262);
  EXPECT_FALSE(manager_->removeItemAtURLError(remote, &error));
  EXPECT_EQ(error->code(), 518);
  EXPECT_FALSE(manager_->contentsOfDirectoryAtURLIncludingPropertiesForKeysOptionsError(
      remote, nullptr, NSDirectoryEnumerationOptions(0), &error));
  EXPECT_EQ(error->code(), 262);
}

TEST_F(NSFileManagerTest, AReplacementIsWrittenBesideTheItemAndSwappedIn) {
  write(u"doc"_qs, "old");
  const Ref<NSURL> original = NSURL::fileURLWithPath(path(u"doc"_qs));
  Ref<NSError> error;
  const Ref<NSURL> scratch = manager_->URLForDirectoryInDomainAppropriateForURLCreateError(
      NSItemReplacementDirectory, NSUserDomainMask, original, true, &error);
  ASSERT_TRUE(scratch);
  EXPECT_EQ(scratch->URLByDeletingLastPathComponent()->path(), folder_.path());
  const Ref<NSURL> replacement = scratch->URLByAppendingPathComponent(u"doc"_qs);
  ASSERT_TRUE(manager_->createFileAtPathContentsAttributes(replacement->path(), "new", nullptr));
  Ref<NSURL> resulting;
  ASSERT_TRUE(manager_->replaceItemAtURLWithItemAtURLBackupItemNameOptionsResultingItemURLError(
      original, replacement, QString(), NSFileManagerItemReplacementOptions(0), &resulting, &error));
  EXPECT_EQ(resulting, original);
  EXPECT_EQ(read(u"doc"_qs), "new");
  ASSERT_TRUE(manager_->removeItemAtURLError(scratch, &error));

  const Ref<NSURL> support = manager_->URLForDirectoryInDomainAppropriateForURLCreateError(
      NSApplicationSupportDirectory, NSUserDomainMask, nullptr, true, &error);
  ASSERT_TRUE(support);
  EXPECT_TRUE(support->hasDirectoryPath());
  EXPECT_TRUE(manager_->fileExistsAtPath(support->path()));
  EXPECT_TRUE(manager_->temporaryDirectory()->hasDirectoryPath());
}

TEST(NSFileManager, PlainFileNamesStayInTheirFolder) {
  struct Row {
    QString name;
    bool plain;
  };
  const Row rows[] = {
      {u"Report.pdf"_qs, true}, {u".hidden"_qs, true}, {u"..."_qs, true},  {u"a b"_qs, true},
      {u""_qs, false},          {QString(), false},    {u"."_qs, false},   {u".."_qs, false},
      {u"a/b"_qs, false},       {u"/"_qs, false},      {QString(u"a\0"_qs), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    EXPECT_EQ(NSFileManager::isPlainFileName(row.name), row.plain);
  }
}

TEST(NSFileManager, StandardFoldersFollowTheDesktopsLocations) {
  EXPECT_TRUE(NSTemporaryDirectory().endsWith(u'/'));
  const Ref<NSArray> support =
      NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory, NSUserDomainMask, true);
  ASSERT_EQ(support->count(), 1u);
  EXPECT_EQ(Boxing<QString>::unbox(support->firstObject()), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
  EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory, NSSystemDomainMask, true)->count(), 0u);
}

}  // namespace
