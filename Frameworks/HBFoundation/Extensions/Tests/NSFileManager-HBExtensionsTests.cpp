// NSFileManager(HBExtensions): free names, the step-by-step folder creation, the retry loop
// and the robust copy, extended attributes, permissions, tree copies by links, sizes and
// searches, all in temporary folders.
#include "HBFoundation/Extensions/NSFileManager-HBExtensions.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSExtendedAttributes.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class NSFileManagerHBExtensionsTest : public testing::Test {
protected:
  QString path(const QString& relative) const { return folder_.filePath(relative); }
  void write(const QString& relative, const QByteArray& contents) {
    ASSERT_TRUE(manager_->createFileAtPathContentsAttributes(path(relative), contents, nullptr)) << relative.toStdString();
  }
  QByteArray read(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  void makeFolder(const QString& relative) {
    ASSERT_TRUE(manager_->createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(relative), true,
                                                                                          nullptr, nullptr));
  }
  bool exists(const QString& relative) const { return manager_->fileExistsAtPath(path(relative)); }
  uint64_t attribute(const QString& relative, const HBStringConstant& key) const {
    const Ref<NSDictionary> attributes = manager_->attributesOfItemAtPathError(path(relative), nullptr);
    return attributes ? attributes->objectForKey(key.string()).as<NSNumber>()->unsignedLongLongValue() : ~0ull;
  }
  QString names(const QString& relative) const {
    return manager_->contentsOfDirectoryAtPathError(path(relative), nullptr)->componentsJoinedByString(u","_qs);
  }

  QTemporaryDir folder_;
  Ref<NSFileManager> manager_ = NSFileManager::defaultManager();
};

Ref<NSError> posixError(int code) { return NSFileManager::posixErrorWithCode(code); }

// MARK: Free names

TEST(NSFileManagerHBExtensions, ArbitratedNamesCountOnFromTheTakenNumber) {
  struct Row {
    const char* name;
    QStringList taken;
    const char* expected;
  };
  const Row rows[] = {
      {"Plan.txt", {}, "Plan.txt"},
      {"Plan.txt", {u"Plan.txt"_qs}, "Plan 02.txt"},
      {"Plan.txt", {u"Plan.txt"_qs, u"Plan 02.txt"_qs}, "Plan 03.txt"},
      {"Plan 07.txt", {u"Plan 07.txt"_qs}, "Plan 08.txt"},
      {"Plan 99.txt", {u"Plan 99.txt"_qs}, "Plan 100.txt"},
      {"Notes", {u"Notes"_qs}, "Notes 02"},  // no trailing dot
      {"archive.tar.gz", {u"archive.tar.gz"_qs}, "archive.tar 02.gz"},
      {".profile", {u".profile"_qs}, ".profile 02"},
      {"Plan 7.txt", {u"Plan 7.txt"_qs}, "Plan 7 02.txt"},  // one digit is no number
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString name = NSFileManager::arbitratedFileNameForFilenameNameValidator(
        QString::fromUtf8(row.name), [&](const QString& candidate) { return !row.taken.contains(candidate); });
    EXPECT_EQ(name, QString::fromUtf8(row.expected));
  }
}

TEST_F(NSFileManagerHBExtensionsTest, UniqueNamesAvoidFilesAndTheGivenNames) {
  write(u"Report.pdf"_qs, "");
  EXPECT_EQ(manager_->uniqueNameForFileAvoidingNames(path(u"Report.pdf"_qs), NSSet::of({u"Report 02.pdf"_qs})),
            path(u"Report 03.pdf"_qs));
  EXPECT_EQ(manager_->uniqueNameForFile(path(u"Report.pdf"_qs)), path(u"Report 02.pdf"_qs));
  EXPECT_EQ(manager_->uniqueNameForFile(path(u"Free.pdf"_qs)), path(u"Free.pdf"_qs));
  // A dangling link takes its name as much as a file does.
  ASSERT_TRUE(manager_->createSymbolicLinkAtPathWithDestinationPathError(path(u"Link"_qs), u"nowhere"_qs, nullptr));
  EXPECT_EQ(manager_->uniqueNameForFile(path(u"Link"_qs)), path(u"Link 02"_qs));
}

// MARK: Step-by-step folder creation

TEST_F(NSFileManagerHBExtensionsTest, FoldersAreMadeStepByStep) {
  makeFolder(u"a"_qs);
  Ref<NSError> error;
  ASSERT_TRUE(manager_->hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(u"a/b/c"_qs), true,
                                                                                          nullptr, &error));
  EXPECT_EQ(names(u"a/b"_qs), u"c"_qs);
  // Existing: nothing to do.
  EXPECT_TRUE(manager_->hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(u"a/b"_qs), false,
                                                                                          nullptr, &error));
  // Attributes go to each folder made.
  ASSERT_TRUE(manager_->hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(
      path(u"x/y"_qs), true, NSDictionary::of({{NSFilePosixPermissions.string(), NS::box(0711)}}), &error));
  EXPECT_EQ(attribute(u"x"_qs, NSFilePosixPermissions), 0711u);
  EXPECT_EQ(attribute(u"x/y"_qs, NSFilePosixPermissions), 0711u);
}

TEST_F(NSFileManagerHBExtensionsTest, FolderCreationFailuresSayWhatIsInTheWay) {
  write(u"file"_qs, "");
  struct Row {
    const char* name;
    const char* target;
    bool intermediates;
    const char* domain;
    int64_t code;
    const char* description;  // with %1 for the temporary folder's path; nullptr: not checked
  };
  const Row rows[] = {
      {"PrefixIsFile", "file/sub/deeper", true, "hollbeck.HBFoundation.ErrorDomain", 70,
       "A prefix of the path “%1/file/sub/deeper” resolves to a file."},
      {"TargetIsFile", "file", true, "hollbeck.HBFoundation.ErrorDomain", 70, "“file” is not a directory."},
      {"TargetIsFileAlone", "file", false, "hollbeck.HBFoundation.ErrorDomain", 70, "“file” is not a directory."},
      {"MissingParentAlone", "none/sub", false, "NSCocoaErrorDomain", 4, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_FALSE(manager_->hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(
        path(QString::fromUtf8(row.target)), row.intermediates, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), QString::fromUtf8(row.domain));
    EXPECT_EQ(error->code(), row.code);
    if (row.description) {
      EXPECT_EQ(error->localizedDescription().toStdString(),
                QString::fromUtf8(row.description).replace(u"%1"_qs, folder_.path()).toStdString());
    }
  }
  EXPECT_FALSE(exists(u"none"_qs));
}

TEST_F(NSFileManagerHBExtensionsTest, AMissingPermissionReadsAsASentenceNamingFolderAndParent) {
  Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
  userInfo->setObjectForKey(u"Raw"_qs, NSLocalizedDescriptionKey.string());
  userInfo->setObjectForKey(u"Locked."_qs, NSLocalizedFailureReasonErrorKey.string());
  const Ref<NSError> denied = NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, 513, userInfo);
  const Ref<NSError> mapped = manager_->mapDirectoryCreationErrorAtPath(denied, u"/data/Projects/Plans"_qs);
  EXPECT_EQ(mapped->code(), 513);
  EXPECT_EQ(mapped->localizedDescription(),
            u"You don’t have permission to create the folder “Plans” in the folder “Projects”."_qs);
  EXPECT_EQ(mapped->localizedFailureReason(), u"Locked."_qs);
  const Ref<NSError> other = posixError(EIO);
  EXPECT_EQ(manager_->mapDirectoryCreationErrorAtPath(other, u"/x"_qs), other);

  if (::geteuid() == 0) return;  // root may write anywhere; the rest needs a locked folder
  makeFolder(u"locked"_qs);
  ASSERT_EQ(::chmod(QFile::encodeName(path(u"locked"_qs)).constData(), 0500), 0);
  Ref<NSError> error;
  EXPECT_FALSE(manager_->hb_createDirectoryAtPathWithIntermediateDirectoriesAttributesError(path(u"locked/sub"_qs),
                                                                                           true, nullptr, &error));
  EXPECT_EQ(error->localizedDescription(),
            u"You don’t have permission to create the folder “sub” in the folder “locked”."_qs);
  ::chmod(QFile::encodeName(path(u"locked"_qs)).constData(), 0700);
}

TEST_F(NSFileManagerHBExtensionsTest, TheTemporaryFolderIsMadeOnEveryCall) {
  const QString folder = manager_->temporaryDirectoryPath();
  EXPECT_TRUE(folder.startsWith(NSTemporaryDirectory()));
  ASSERT_TRUE(manager_->removeItemAtPathError(folder, nullptr));
  EXPECT_EQ(manager_->temporaryDirectoryPath(), folder);
  bool isDirectory = false;
  EXPECT_TRUE(manager_->fileExistsAtPathIsDirectory(folder, &isDirectory) && isDirectory);
  EXPECT_EQ(manager_->attributesOfItemAtPathError(folder, nullptr)
                ->objectForKey(NSFilePosixPermissions.string())
                .as<NSNumber>()
                ->unsignedLongLongValue(),
            0700u);
  // A folder others may write into is not used.
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
  EXPECT_EQ(HB::Testing::raisedName([&] { manager_->temporaryDirectoryPath(); }),
            u"NSInternalInconsistencyException"_qs);
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
}

// MARK: Retry loop

struct RetryRun {
  int attempts = 0;
  int cleanups = 0;
  bool result = false;
  Ref<NSError> error;
};

RetryRun runRetries(const Ref<NSError>& failure, int succeedAt, int filterAnswer, bool withFilter) {
  RetryRun run;
  run.result = NSFileManager::robustlyPerformErrorFilterCleanupError(
      [&](uint64_t attempt, Ref<NSError>* error) {
        EXPECT_EQ(attempt, uint64_t(run.attempts));
        ++run.attempts;
        if (int(attempt) == succeedAt) return true;
        *error = failure;
        return false;
      },
      withFilter ? HBRobustlyPerformErrorFilter([&](const Ref<NSError>&) { return filterAnswer; }) : nullptr,
      [&] { ++run.cleanups; }, &run.error);
  return run;
}

TEST(NSFileManagerHBExtensions, TheRetryLoopRetriesOnlyTransientFailuresAndBoundsThem) {
  const Ref<NSError> busy = posixError(EBUSY);
  const Ref<NSError> missing = NSFileManager::fileErrorWithPOSIXCodePathReading(ENOENT, u"/x"_qs, false);
  struct Row {
    const char* name;
    Ref<NSError> failure;
    int succeedAt;  // -1: never
    bool withFilter;
    int filterAnswer;
    bool result;
    int attempts;
    int cleanups;     // after every failed attempt, and again before each retry
    int attemptCount; // in the error; -1: no error, -2: the attempt's own error
  };
  const Row rows[] = {
      {"TransientAlwaysFails", busy, -1, true, 0, false, 7, 13, 6},
      {"TransientWithoutFilter", busy, -1, false, 0, false, 7, 13, 6},
      {"TransientThenSuccess", busy, 2, false, 0, true, 3, 4, -1},
      {"FirstAttemptSucceeds", busy, 0, true, 2, true, 1, 0, -1},
      {"FilterTreatsAsSuccess", busy, -1, true, 1, true, 1, 0, -1},
      {"FilterGivesUp", busy, -1, true, 2, false, 1, 0, -2},
      {"NotTransient", missing, -1, false, 0, false, 1, 1, 0},
      {"NotTransientFilterUndecided", missing, -1, true, 0, false, 1, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RetryRun run = runRetries(row.failure, row.succeedAt, row.filterAnswer, row.withFilter);
    EXPECT_EQ(run.result, row.result);
    EXPECT_EQ(run.attempts, row.attempts);
    EXPECT_EQ(run.cleanups, row.cleanups);
    if (row.attemptCount == -1) {
      EXPECT_FALSE(run.error);
    } else if (row.attemptCount == -2) {
      EXPECT_EQ(run.error, row.failure);
    } else {
      ASSERT_TRUE(run.error);
      EXPECT_TRUE(run.error->isSimilarToError(row.failure));
      const Ref<NSNumber> count = run.error->userInfo()->objectForKey(HBRobustlyPerformAttemptCountKey.string()).as<NSNumber>();
      ASSERT_TRUE(count);
      EXPECT_EQ(count->longLongValue(), row.attemptCount);
      EXPECT_TRUE(run.error->userInfo()->objectForKey(HBRobustlyPerformDurationKey.string()).as<NSNumber>());
    }
  }
}

TEST(NSFileManagerHBExtensions, TheRetryLoopGivesUpAfterThirtySeconds) {
  HB::Testing::ManualClock clock;
  int attempts = 0;
  Ref<NSError> error;
  EXPECT_FALSE(NSFileManager::robustlyPerformErrorFilterCleanupError(
      [&](uint64_t, Ref<NSError>* attemptError) {
        ++attempts;
        clock.advanceSeconds(attempts == 1 ? 29.0 : 1.5);  // the second failure ends after 30.5 s
        *attemptError = posixError(EAGAIN);
        return false;
      },
      nullptr, nullptr, &error));
  EXPECT_EQ(attempts, 2);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->userInfo()->objectForKey(HBRobustlyPerformAttemptCountKey.string()).as<NSNumber>()->longLongValue(),
            1);
  EXPECT_DOUBLE_EQ(
      error->userInfo()->objectForKey(HBRobustlyPerformDurationKey.string()).as<NSNumber>()->doubleValue(), 30.5);
}

TEST(NSFileManagerHBExtensions, TransientErrorsAreFoundAlsoUnderneath) {
  struct Row {
    const char* name;
    Ref<NSError> error;
    bool transient;
  };
  const Row rows[] = {
      {"EINTR", posixError(EINTR), true},
      {"EAGAIN", posixError(EAGAIN), true},
      {"EBUSY", posixError(EBUSY), true},
      {"ETIMEDOUT", posixError(ETIMEDOUT), true},
      {"CocoaOverEBUSY", NSFileManager::fileErrorWithPOSIXCodePathReading(EBUSY, u"/x"_qs, false), true},
      {"ENOENT", posixError(ENOENT), false},
      {"CocoaOverEEXIST", NSFileManager::fileErrorWithPOSIXCodePathReading(EEXIST, u"/x"_qs, false), false},
      {"EACCES", posixError(EACCES), false},
      {"Nil", nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::isTransientFileError(row.error), row.transient);
  }
}

TEST_F(NSFileManagerHBExtensionsTest, RobustRemovalCountsAMissingItemAsRemoved) {
  Ref<NSError> error;
  EXPECT_TRUE(manager_->robustlyRemoveItemAtPathErrorFilterError(path(u"none"_qs), nullptr, &error));
  EXPECT_FALSE(error);
  makeFolder(u"tree/sub"_qs);
  EXPECT_TRUE(manager_->robustlyRemoveItemAtPathErrorFilterError(path(u"tree"_qs), nullptr, &error));
  EXPECT_FALSE(exists(u"tree"_qs));
  EXPECT_TRUE(manager_->robustlyMoveItemAtPathToPathErrorFilterError(path(u"none"_qs), path(u"to"_qs), nullptr,
                                                                     &error) == false);
  EXPECT_TRUE(error->isNoSuchFileError());
}

TEST_F(NSFileManagerHBExtensionsTest, RobustCopyReplacesTheDestinationOnlyWithAFinishedCopy) {
  write(u"source"_qs, "new");
  write(u"destination"_qs, "old");
  // A failed copy leaves the destination that was there, and no half-made copy beside it.
  Ref<NSError> error;
  EXPECT_FALSE(manager_->robustlyCopyItemAtPathToPathErrorFilterError(path(u"none"_qs), path(u"destination"_qs),
                                                                      nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isNoSuchFileError());
  EXPECT_EQ(read(u"destination"_qs), "old");
  EXPECT_EQ(names(QString()), u"destination,source"_qs);

  ASSERT_TRUE(manager_->robustlyCopyItemAtPathToPathErrorFilterError(path(u"source"_qs), path(u"destination"_qs),
                                                                     nullptr, &error));
  EXPECT_EQ(read(u"destination"_qs), "new");
  EXPECT_EQ(read(u"source"_qs), "new");
  EXPECT_EQ(names(QString()), u"destination,source"_qs);

  // Folders too: the copy takes the old folder's place as a whole.
  makeFolder(u"tree/a"_qs);
  write(u"tree/a/f"_qs, "1");
  makeFolder(u"copy/stale"_qs);
  ASSERT_TRUE(manager_->robustlyCopyItemAtPathToPathErrorFilterError(path(u"tree"_qs), path(u"copy"_qs), nullptr,
                                                                     &error));
  EXPECT_EQ(names(u"copy"_qs), u"a"_qs);
  EXPECT_EQ(read(u"copy/a/f"_qs), "1");
}

TEST_F(NSFileManagerHBExtensionsTest, RobustCopyRefusesADestinationThatIsNoName) {
  write(u"source"_qs, "x");
  Ref<NSError> error;
  EXPECT_FALSE(manager_->robustlyCopyItemAtPathToPathErrorFilterError(path(u"source"_qs), path(u"sub/.."_qs), nullptr,
                                                                      &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->underlyingError()->code(), EINVAL);
}

// MARK: Extended attributes

TEST_F(NSFileManagerHBExtensionsTest, AttributeDataReportsMissingAsNilAndFailuresAsErrors) {
  write(u"file"_qs, "");
  const QString file = path(u"file"_qs);
  QByteArray data("stale");
  Ref<NSError> error;
  EXPECT_TRUE(manager_->getExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(&data, u"k"_qs, file,
                                                                                            true, &error));
  EXPECT_TRUE(data.isNull());
  EXPECT_TRUE(manager_->setExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(QByteArray(), u"k"_qs,
                                                                                            file, true, &error));
  ASSERT_TRUE(manager_->setExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError("v1", u"k"_qs, file,
                                                                                            true, &error));
  EXPECT_TRUE(manager_->getExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(&data, u"k"_qs, file,
                                                                                            true, &error));
  EXPECT_EQ(data, "v1");

  struct Row {
    const char* name;
    bool reading;
    int64_t code;
  };
  for (const Row& row : {Row{"Read", true, 260}, Row{"Write", false, 4}}) {
    SCOPED_TRACE(row.name);
    const QString missing = path(u"none"_qs);
    error = nullptr;
    const bool done =
        row.reading
            ? manager_->getExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(&data, u"k"_qs, missing,
                                                                                            true, &error)
            : manager_->setExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError("v", u"k"_qs, missing,
                                                                                            true, &error);
    EXPECT_FALSE(done);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
    EXPECT_EQ(error->code(), row.code);
    EXPECT_EQ(error->localizedDescription(), u"No such file"_qs);
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->code(), ENOENT);
    EXPECT_EQ(error->underlyingError()->localizedDescription(),
              (row.reading ? u"Could not get extended attribute k for %1"_qs : u"Could not set extended attribute k on %1"_qs)
                  .arg(missing));
  }

  // procfs keeps no attributes: a plain POSIX error, not a missing file.
  error = nullptr;
  EXPECT_FALSE(manager_->setExtendedAttributeDataForKeyForItemAtPathFollowSymbolicLinksError(
      "v", u"k"_qs, u"/proc/self/comm"_qs, true, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), NSPOSIXErrorDomain.string());
  EXPECT_EQ(error->code(), ENOTSUP);
}

TEST_F(NSFileManagerHBExtensionsTest, AttributeTextsAndTheDictionaryOfAll) {
  write(u"file"_qs, "");
  const QString file = path(u"file"_qs);
  manager_->setExtendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(u"Grüße"_qs, u"hollbeck.note"_qs, file,
                                                                           true);
  manager_->setExtendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(u""_qs, u"empty"_qs, file, true);
  EXPECT_EQ(manager_->extendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(u"hollbeck.note"_qs, file, true),
            u"Grüße"_qs);
  EXPECT_TRUE(manager_->extendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(u"empty"_qs, file, true).isNull());
  EXPECT_TRUE(manager_->extendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(u"none"_qs, file, true).isNull());
  const Ref<NSDictionary> all = manager_->extendedAttributesForItemAtPathFollowSymbolicLinks(file, true);
  EXPECT_EQ(all->count(), 1u);  // the empty one has no value to hold
  EXPECT_EQ(Boxing<QString>::unbox(all->objectForKey(u"hollbeck.note"_qs)), u"Grüße"_qs);
  manager_->setExtendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(QString(), u"hollbeck.note"_qs, file, true);
  EXPECT_TRUE(manager_->extendedAttributeValueForKeyForItemAtPathFollowSymbolicLinks(u"hollbeck.note"_qs, file, true)
                  .isNull());
  EXPECT_EQ(manager_->extendedAttributesForItemAtPathFollowSymbolicLinks(path(u"none"_qs), true)->count(), 0u);
}

// MARK: Permissions

TEST_F(NSFileManagerHBExtensionsTest, PermissionsChangeOnlyTheAskedBits) {
  struct Row {
    const char* name;
    uint32_t before, on, off, after;
  };
  const Row rows[] = {
      {"OnAndOff", 0644, 0020, 0004, 0660},
      {"AlreadyThere", 0644, 0600, 0, 0644},
      {"OffOnly", 0777, 0, 0022, 0755},
      {"OnWins", 0600, 0004, 0004, 0604},
  };
  write(u"file"_qs, "");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(::chmod(QFile::encodeName(path(u"file"_qs)).constData(), row.before), 0);
    EXPECT_TRUE(manager_->ensurePosixPermissionsAreOnOffForItemAtPathError(row.on, row.off, path(u"file"_qs), nullptr));
    EXPECT_EQ(attribute(u"file"_qs, NSFilePosixPermissions), row.after);
  }
  EXPECT_FALSE(manager_->ensurePosixPermissionsAreOnOffForItemAtPathError(0, 0, path(u"none"_qs), nullptr));
}

TEST_F(NSFileManagerHBExtensionsTest, SubtreePermissionsStayInsideTheTree) {
  makeFolder(u"tree/sub"_qs);
  write(u"tree/sub/file"_qs, "");
  write(u"outside"_qs, "");
  ASSERT_EQ(::chmod(QFile::encodeName(path(u"outside"_qs)).constData(), 0600), 0);
  ASSERT_TRUE(manager_->createSymbolicLinkAtPathWithDestinationPathError(path(u"tree/link"_qs), path(u"outside"_qs),
                                                                         nullptr));
  ASSERT_TRUE(manager_->ensurePosixPermissionsForSubtreeAtPathAreOnForFilesOffForFileOnForDirectoriesOffForDirectoriesError(
      path(u"tree"_qs), 0444, 0022, 0755, 0022, nullptr));
  EXPECT_EQ(attribute(u"tree"_qs, NSFilePosixPermissions), 0755u);
  EXPECT_EQ(attribute(u"tree/sub"_qs, NSFilePosixPermissions), 0755u);
  EXPECT_EQ(attribute(u"tree/sub/file"_qs, NSFilePosixPermissions) & 0444, 0444u);
  EXPECT_EQ(attribute(u"outside"_qs, NSFilePosixPermissions), 0600u);  // not reached through the link
}

TEST_F(NSFileManagerHBExtensionsTest, HidingAnExtensionLeavesTheItemAsItWas) {
  write(u"Plan.txt"_qs, "p");
  const struct timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 987'654'321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(u"Plan.txt"_qs)).constData(), times, 0), 0);
  const Ref<NSDictionary> before = manager_->attributesOfItemAtPathError(path(u"Plan.txt"_qs), nullptr);
  manager_->hideFileExtensionAtPath(true, path(u"Plan.txt"_qs));
  manager_->hideFileExtensionAtPath(true, path(u"none"_qs));  // ignored
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(path(u"Plan.txt"_qs)).constData(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_nsec, 987'654'321);  // not rounded by a write-back
  EXPECT_TRUE(NS::isEqual(manager_->attributesOfItemAtPathError(path(u"Plan.txt"_qs), nullptr), before));
}

TEST_F(NSFileManagerHBExtensionsTest, DefaultPermissionsFollowTheCreationMask) {
  write(u"file"_qs, "");
  makeFolder(u"folder"_qs);
  const mode_t mask = ::umask(022);
  ASSERT_EQ(::chmod(QFile::encodeName(path(u"file"_qs)).constData(), 0600), 0);
  EXPECT_TRUE(manager_->setDefaultPermissionsForItemAtPathError(path(u"file"_qs), nullptr));
  EXPECT_TRUE(manager_->setDefaultPermissionsForItemAtPathError(path(u"folder"_qs), nullptr));
  Ref<NSError> error;
  EXPECT_FALSE(manager_->setDefaultPermissionsForItemAtPathError(path(u"none"_qs), &error));
  EXPECT_FALSE(error);
  ::umask(mask);
  EXPECT_EQ(attribute(u"file"_qs, NSFilePosixPermissions), 0644u);
  EXPECT_EQ(attribute(u"folder"_qs, NSFilePosixPermissions), 0755u);
}

// MARK: Folder contents

TEST_F(NSFileManagerHBExtensionsTest, EmptinessIsANumberAndNilOnlyForUnlistableFolders) {
  write(u"file"_qs, "");
  makeFolder(u"empty"_qs);
  makeFolder(u"full/x"_qs);
  struct Row {
    const char* item;
    bool empty;
  };
  for (const Row& row : {Row{"file", false}, Row{"empty", true}, Row{"full", false}, Row{"none", false}}) {
    SCOPED_TRACE(row.item);
    const Ref<NSNumber> answer = manager_->isEmptyDirectoryAtPathError(path(QString::fromUtf8(row.item)), nullptr);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->boolValue(), row.empty);
  }
}

TEST_F(NSFileManagerHBExtensionsTest, MovingAndRemovingFolderContents) {
  makeFolder(u"from/sub"_qs);
  write(u"from/a"_qs, "a");
  write(u"from/sub/b"_qs, "b");
  makeFolder(u"to"_qs);
  ASSERT_TRUE(manager_->moveItemsInDirectoryToDirectoryError(path(u"from"_qs), path(u"to"_qs), nullptr));
  EXPECT_EQ(names(u"from"_qs), u""_qs);
  EXPECT_EQ(read(u"to/sub/b"_qs), "b");
  EXPECT_FALSE(manager_->moveItemsInDirectoryToDirectoryError(path(u"none"_qs), path(u"to"_qs), nullptr));

  ASSERT_TRUE(manager_->removeAllItemsInDirectoryError(path(u"to"_qs), nullptr));
  EXPECT_TRUE(exists(u"to"_qs));
  EXPECT_EQ(names(u"to"_qs), u""_qs);

  Ref<NSError> error;
  EXPECT_TRUE(manager_->removeItemIfExistsAtPathError(path(u"to"_qs), &error));
  EXPECT_TRUE(manager_->removeItemIfExistsAtPathError(path(u"to"_qs), &error));
  EXPECT_FALSE(error);
}

TEST_F(NSFileManagerHBExtensionsTest, TreeCopiesLinkFilesAndRemakeFolders) {
  makeFolder(u"source/sub"_qs);
  write(u"source/top"_qs, "t");
  write(u"source/sub/.hidden"_qs, "h");
  ASSERT_EQ(::chmod(QFile::encodeName(path(u"source/sub"_qs)).constData(), 0750), 0);
  Ref<NSError> error;
  ASSERT_TRUE(manager_->linkOrCopyItemAtPathToPathError(path(u"source"_qs), path(u"copy"_qs), &error));
  EXPECT_EQ(read(u"copy/sub/.hidden"_qs), "h");
  EXPECT_EQ(attribute(u"copy/top"_qs, NSFileSystemFileNumber), attribute(u"source/top"_qs, NSFileSystemFileNumber));
  EXPECT_NE(attribute(u"copy/sub"_qs, NSFileSystemFileNumber), attribute(u"source/sub"_qs, NSFileSystemFileNumber));
  EXPECT_EQ(attribute(u"copy/sub"_qs, NSFilePosixPermissions), 0750u);

  bool isDirectory = true;
  ASSERT_TRUE(manager_->linkOrCopySingleItemAtPathToPathIsDirectoryError(path(u"source/top"_qs), path(u"single"_qs),
                                                                         &isDirectory, &error));
  EXPECT_FALSE(isDirectory);
  // Copying onto what exists stops with the error.
  EXPECT_FALSE(manager_->linkOrCopyItemAtPathToPathError(path(u"source"_qs), path(u"copy"_qs), &error));
  EXPECT_TRUE(error->isFileExistsError());
}

// MARK: Sizes and searches

TEST_F(NSFileManagerHBExtensionsTest, TotalSizesSumTheFilesOfATree) {
  makeFolder(u"empty"_qs);
  makeFolder(u"tree/sub"_qs);
  write(u"tree/a"_qs, "12345");
  write(u"tree/sub/b"_qs, "123");
  ASSERT_TRUE(manager_->createSymbolicLinkAtPathWithDestinationPathError(path(u"tree/link"_qs), path(u"tree/a"_qs),
                                                                         nullptr));
  Ref<NSError> error;
  EXPECT_EQ(manager_->totalFileSizeForPathError(path(u"empty"_qs), &error), 0u);
  EXPECT_EQ(manager_->totalFileSizeForPathError(path(u"tree"_qs), &error), 8u);
  EXPECT_EQ(manager_->totalFileSizeForPathError(path(u"tree/a"_qs), &error), 5u);
  EXPECT_FALSE(error);
  EXPECT_EQ(manager_->totalFileSizeForPathError(path(u"none"_qs), &error), uint64_t(INT64_MAX));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isNoSuchFileError());
}

TEST_F(NSFileManagerHBExtensionsTest, SearchesByNamePrefixSuffixAndType) {
  makeFolder(u"docs/deep"_qs);
  write(u"docs/plan.txt"_qs, "");
  write(u"docs/plan.pdf"_qs, "");
  write(u"docs/planet.jpg"_qs, "");
  write(u"docs/deep/plan.txt"_qs, "");
  ASSERT_TRUE(manager_->createSymbolicLinkAtPathWithDestinationPathError(path(u"docs/plan.broken"_qs), u"none"_qs,
                                                                         nullptr));
  auto joined = [](const Ref<NSArray>& array) { return array ? array->componentsJoinedByString(u","_qs) : u"nil"_qs; };
  const QString docs = path(u"docs"_qs);
  EXPECT_EQ(joined(manager_->filesWithPrefixInDirectory(u"plan."_qs, docs)), u"plan.pdf,plan.txt"_qs);
  EXPECT_EQ(joined(manager_->filesWithSuffixInDirectory(u".txt"_qs, docs)), u"plan.txt"_qs);
  EXPECT_EQ(joined(manager_->filesWithPrefixInDirectory(u"x"_qs, path(u"none"_qs))), u"nil"_qs);
  EXPECT_EQ(joined(manager_->filesStartingWithPath(path(u"docs/plane"_qs))), path(u"docs/planet.jpg"_qs));
  EXPECT_EQ(joined(manager_->filesWithNameInDirectory(u"plan.txt"_qs, docs)),
            path(u"docs/deep/plan.txt"_qs) + u',' + path(u"docs/plan.txt"_qs));
  EXPECT_EQ(joined(manager_->filesWithNameInDirectory(QString(), docs)), u""_qs);

  EXPECT_EQ(joined(manager_->filesWithDocumentTypesInDirectoryIncludingSubDirectories(
                NSArray::of({u"public.plain-text"_qs, u"public.image"_qs}), docs, false)),
            path(u"docs/plan.txt"_qs) + u',' + path(u"docs/planet.jpg"_qs));
  EXPECT_EQ(joined(manager_->filesWithDocumentTypesInDirectoryIncludingSubDirectories(
                NSArray::of({u"public.plain-text"_qs}), docs, true)),
            path(u"docs/deep/plan.txt"_qs) + u',' + path(u"docs/plan.txt"_qs));
  EXPECT_EQ(manager_->filesWithDocumentTypesInDirectoryIncludingSubDirectories(NSArray::array(), docs, false)->count(),
            5u);
  EXPECT_FALSE(manager_->filesWithDocumentTypesInDirectoryIncludingSubDirectories(nullptr, path(u"none"_qs), true));
}

TEST_F(NSFileManagerHBExtensionsTest, AttributeWatchesNeedAnItem) {
  write(u"file"_qs, "");
  EXPECT_TRUE(manager_->requestFSEventsForPathError(path(u"file"_qs), nullptr));
  EXPECT_TRUE(manager_->requestFSEventsForPathError(path(u"file"_qs), nullptr));  // the same watch again
  Ref<NSError> error;
  EXPECT_FALSE(manager_->requestFSEventsForPathError(path(u"none"_qs), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), NSPOSIXErrorDomain.string());
  EXPECT_EQ(error->code(), ENOENT);
}

TEST_F(NSFileManagerHBExtensionsTest, ConsolidatedValuesTakeTheLatestDatesAndTheSumOfSizes) {
  makeFolder(u"tree/sub"_qs);
  write(u"tree/a"_qs, "12345");
  write(u"tree/sub/b"_qs, "123");
  // Seconds since 1970: access and modification per item; the folders get the oldest.
  auto setTimes = [&](const QString& relative, int64_t access, int64_t modification) {
    const struct timespec times[2] = {{time_t(access), 0}, {time_t(modification), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, 0), 0);
  };
  setTimes(u"tree/a"_qs, 1'700'000'300, 1'700'000'100);
  setTimes(u"tree/sub/b"_qs, 1'700'000'200, 1'700'000'400);
  setTimes(u"tree/sub"_qs, 1'000'000'000, 1'000'000'000);
  setTimes(u"tree"_qs, 1'000'000'000, 1'000'000'000);
  const Ref<NSArray> keys = NSArray::of({u"NSURLContentModificationDateKey"_qs, u"NSURLContentAccessDateKey"_qs,
                                         u"NSURLTotalFileSizeKey"_qs, u"NSURLNameKey"_qs});
  Ref<NSError> error;
  const Ref<NSArray> values =
      manager_->consolidatedResourcePropertiesWithKeysForSubtreeAtURLError(keys, NSURL::fileURLWithPath(path(u"tree"_qs)), &error);
  ASSERT_TRUE(values) << (error ? error->description().toStdString() : "");
  ASSERT_EQ(values->count(), 4u);
  EXPECT_DOUBLE_EQ(values->objectAtIndex(0).as<NSDate>()->timeIntervalSince1970(), 1'700'000'400.0);
  EXPECT_DOUBLE_EQ(values->objectAtIndex(1).as<NSDate>()->timeIntervalSince1970(), 1'700'000'300.0);
  EXPECT_EQ(values->objectAtIndex(2).as<NSNumber>()->unsignedLongLongValue(), 8u);
  EXPECT_EQ(values->objectAtIndex(3), Id(NSNull::null()));  // not consolidated

  // An empty folder has no size: the entry stays NSNull.
  makeFolder(u"empty"_qs);
  const Ref<NSArray> empty = manager_->consolidatedResourcePropertiesWithKeysForSubtreeAtURLError(
      NSArray::of({u"NSURLTotalFileSizeKey"_qs}), NSURL::fileURLWithPath(path(u"empty"_qs)), &error);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->firstObject(), Id(NSNull::null()));
  EXPECT_FALSE(manager_->consolidatedResourcePropertiesWithKeysForSubtreeAtURLError(
      keys, NSURL::fileURLWithPath(path(u"none"_qs)), &error));
  EXPECT_TRUE(error->isNoSuchFileError());
}

// MARK: File URLs

TEST_F(NSFileManagerHBExtensionsTest, FileURLsReachTheSameOperations) {
  auto url = [&](const QString& relative) { return NSURL::fileURLWithPath(path(relative)); };
  write(u"Plan.txt"_qs, "p");
  EXPECT_EQ(manager_->URLByUniquingFileURL(url(u"Plan.txt"_qs))->lastPathComponent(), u"Plan 02.txt"_qs);
  EXPECT_EQ(manager_->URLByUniquingFileURLAvoidingNames(url(u"Plan.txt"_qs), NSSet::of({u"Plan 02.txt"_qs}))
                ->lastPathComponent(),
            u"Plan 03.txt"_qs);

  Ref<NSError> error;
  ASSERT_TRUE(manager_->hb_createDirectoryAtURLWithIntermediateDirectoriesAttributesError(url(u"a/b"_qs), true,
                                                                                         nullptr, &error));
  EXPECT_EQ(manager_->isEmptyDirectoryAtURLError(url(u"a/b"_qs), &error)->boolValue(), true);
  ASSERT_TRUE(manager_->robustlyCopyItemAtURLToURLErrorFilterError(url(u"Plan.txt"_qs), url(u"a/b/Copy.txt"_qs),
                                                                   nullptr, &error));
  EXPECT_EQ(read(u"a/b/Copy.txt"_qs), "p");
  ASSERT_TRUE(manager_->robustlyMoveItemAtURLToURLErrorFilterError(url(u"a/b/Copy.txt"_qs), url(u"Moved.txt"_qs),
                                                                   nullptr, &error));
  EXPECT_EQ(manager_->totalFileSizeForURLError(url(u"Moved.txt"_qs), &error), 1u);
  const Ref<NSArray> texts = manager_->fileURLsWithDocumentTypesInDirectoryIncludingSubDirectories(
      NSArray::of({u"public.plain-text"_qs}), NSURL::fileURLWithPath(folder_.path()), false);
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->count(), 2u);
  EXPECT_TRUE(texts->firstObject().as<NSURL>()->isFileURL());
  ASSERT_TRUE(manager_->robustlyRemoveItemAtURLErrorFilterError(url(u"a"_qs), nullptr, &error));
  EXPECT_TRUE(manager_->removeItemIfExistsAtURLError(url(u"a"_qs), &error));
  EXPECT_EQ(manager_->temporaryDirectoryURL()->path(), manager_->temporaryDirectoryPath());

  // The attribute errors name the URL the caller gave.
  const Ref<NSURL> missing = url(u"none"_qs);
  EXPECT_FALSE(manager_->getExtendedAttributeDataForKeyForItemAtURLFollowSymbolicLinksError(nullptr, u"k"_qs, missing,
                                                                                           true, &error));
  EXPECT_EQ(error->code(), 260);
  EXPECT_EQ(error->underlyingError()->localizedDescription(),
            u"Could not get extended attribute k for "_qs + missing->description());
  manager_->setExtendedAttributeValueForKeyForItemAtURLFollowSymbolicLinks(u"v"_qs, u"k"_qs, url(u"Moved.txt"_qs), true);
  EXPECT_EQ(manager_->extendedAttributeValueForKeyForItemAtURLFollowSymbolicLinks(u"k"_qs, url(u"Moved.txt"_qs), true),
            u"v"_qs);

  // Anything but a file URL is refused, not taken for a path.
  const Ref<NSURL> remote = NSURL::URLWithString(u"https://example.com/a/b"_qs);
  EXPECT_FALSE(manager_->hb_createDirectoryAtURLWithIntermediateDirectoriesAttributesError(remote, true, nullptr,
                                                                                          &error));
  EXPECT_EQ(error->code(), 518);
  EXPECT_FALSE(manager_->robustlyRemoveItemAtURLErrorFilterError(remote, nullptr, &error));
  EXPECT_EQ(manager_->totalFileSizeForURLError(remote, &error), uint64_t(INT64_MAX));
  EXPECT_EQ(error->code(), 262);
  EXPECT_FALSE(manager_->URLByUniquingFileURL(remote));
  EXPECT_FALSE(exists(u"a"_qs));
}

}  // namespace

namespace {

TEST_F(NSFileManagerHBExtensionsTest, MetadataQueriesWalkTheirScopesAndReadTheQueryLanguage) {
  makeFolder(u"a/b"_qs);
  write(u"a/Notes.TXT"_qs, "hello");
  write(u"a/b/plan.txt"_qs, QByteArray(200, 'x'));
  write(u"a/b/plan.csv"_qs, "1,2");
  const Ref<NSArray> scopes = NSArray::arrayWithObject(NSString::stringWithString(path(u"a"_qs)));
  const auto names = [&](const QString& query) {
    const Ref<NSArray> found = manager_->filesWithQueryStringInDirectories(query, scopes);
    QStringList list;
    for (uint64_t i = 0; i < found->count(); ++i) list += QFileInfo(NS::description(found->objectAtIndex(i))).fileName();
    list.sort();
    return list.join(u',');
  };
  struct Row {
    const char* name;
    QString query;
    QString found;
  };
  const Row rows[] = {
      {"exact name", uR"(kMDItemFSName == "plan.csv")"_qs, u"plan.csv"_qs},
      {"wildcard, case folded", uR"(kMDItemFSName == "*.txt"c)"_qs, u"Notes.TXT,plan.txt"_qs},
      {"wildcard keeps case without c", uR"(kMDItemFSName == "*.txt")"_qs, u"plan.txt"_qs},
      {"size and name", uR"(kMDItemFSName == "plan*" && kMDItemFSSize > 100)"_qs, u"plan.txt"_qs},
      {"quote inside the literal", uR"(kMDItemFSName == "a\"b")"_qs, u""_qs},
      {"wildcard under != has no reading", uR"(kMDItemFSName != "*.txt")"_qs, u""_qs},
      {"unreadable text", u"kMDItemFSName ==="_qs, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(names(row.query), row.found);
  }
  EXPECT_EQ(manager_->filesWithQueryStringInDirectories(QString(), scopes)->count(), 0u);
  EXPECT_EQ(manager_->filesWithQueryStringInDirectories(uR"(kMDItemFSName == "x")"_qs, nullptr)->count(), 0u);
}

TEST_F(NSFileManagerHBExtensionsTest, LastUsedDateIsTheAccessTime) {
  write(u"used.txt"_qs, "x");
  const struct timespec times[2] = {{1000000000, 0}, {UTIME_OMIT, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(u"used.txt"_qs)).constData(), times, 0), 0);
  const Ref<NSDate> date = NSFileManager::lastUsedDateForItemAtURL(NSURL::fileURLWithPath(path(u"used.txt"_qs)));
  ASSERT_TRUE(date);
  EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), 1000000000.0);
  EXPECT_FALSE(NSFileManager::lastUsedDateForItemAtURL(NSURL::fileURLWithPath(path(u"missing"_qs))));
  EXPECT_FALSE(NSFileManager::lastUsedDateForItemAtURL(NSURL::URLWithString(u"https://example.com/x"_qs)));
  EXPECT_FALSE(NSFileManager::lastUsedDateForItemAtURL(nullptr));
}

}  // namespace
