// HBFileLogger: the time-of-day tag, what is written when, and opening a log file only inside
// its folder.
#include "HBFoundation/Logging/HBFileLogger.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;

// Moves the manual clock forward to the next moment whose time of day (UTC, as the tests
// run) is `millisecondOfDay`, exactly on the millisecond.
void advanceToTimeOfDay(HB::Testing::ManualClock& clock, int64_t millisecondOfDay) {
  clock.advance(1'000'000 - clock.wallNow() % 1'000'000);
  const int64_t now = (clock.wallNow() / 1'000'000) % kMillisecondsPerDay;
  clock.advance(((millisecondOfDay - now + kMillisecondsPerDay) % kMillisecondsPerDay) * 1'000'000);
}

class HBFileLoggerTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  Ref<HBFileLogger> makeLogger(const QString& name = u"app.log"_qs) {
    Ref<NSError> error;
    const Ref<NSFileHandle> handle = HBFileLogger::fileHandleForAppendingToFileInFolder(name, folder_.path(), &error);
    EXPECT_TRUE(handle) << NS::description(error).toStdString();
    return HBFileLogger::alloc()->initWithFileHandle(handle);
  }
  QByteArray contents(const QString& name = u"app.log"_qs) const {
    QFile file(folder_.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }

  QTemporaryDir folder_;
};

TEST_F(HBFileLoggerTest, TagsEachLineWithTheTimeOfDayBeforeItsIndentation) {
  struct Row {
    int64_t millisecondOfDay;
    const char* tag;
  };
  const Row rows[] = {
      {((1 * 60 + 2) * 60 + 3) * 1000 + 4, "01:02:03.004 "},  // every field zero-padded
      {((13 * 60 + 45) * 60 + 59) * 1000 + 999, "13:45:59.999 "},  // 24-hour clock
      {0, "00:00:00.000 "},
  };
  HB::Testing::ManualClock clock;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    const Ref<HBFileLogger> logger = makeLogger(QString::fromLatin1(row.tag).trimmed().replace(u':', u'-'));
    logger->setTagWithDate(true);
    advanceToTimeOfDay(clock, row.millisecondOfDay);
    logger->push();
    logger->logText(u"a\nb"_qs);
    clock.advance(1'000'000);  // the continuation of a line gets no second tag
    logger->logText(u"c\n"_qs);
    const QByteArray tag(row.tag);
    EXPECT_EQ(contents(QString::fromLatin1(row.tag).trimmed().replace(u':', u'-')),
              tag + "   a\n" + tag + "   bc\n");
  }
}

TEST_F(HBFileLoggerTest, UnfinishedTextWaitsForFlushOrTheLoggersEnd) {
  Ref<HBFileLogger> logger = makeLogger();
  logger->logText(u"done\npartial"_qs);
  EXPECT_EQ(contents(), "done\n");
  logger->flushBuffer();
  EXPECT_EQ(contents(), "done\npartial");
  logger->logText(u" more"_qs);
  logger = nullptr;  // freeing the logger writes what is left
  EXPECT_EQ(contents(), "done\npartial more");
}

TEST_F(HBFileLoggerTest, KeepsTheHandleOpenAndIgnoresAClosedOne) {
  const Ref<HBFileLogger> logger = makeLogger();
  const Ref<NSFileHandle> handle = logger->fileHandle();
  logger->logText(u"one\n"_qs);
  EXPECT_GE(handle->fileDescriptor(), 0);  // logging never closes it
  handle->closeFile();
  logger->logText(u"two\n"_qs);  // nothing to write to: dropped, no crash
  EXPECT_EQ(contents(), "one\n");
  EXPECT_FALSE(HBFileLogger::alloc()->initWithFileHandle(nullptr));
}

TEST_F(HBFileLoggerTest, CreatesNewFilesForTheOwnerOnlyAndAppendsToOldOnes) {
  const mode_t oldMask = ::umask(0);  // the mode must come from the open, not from the mask
  makeLogger(u"new.log"_qs)->logText(u"x\n"_qs);
  ::umask(oldMask);
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(folder_.filePath(u"new.log"_qs)).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  QFile existing(folder_.filePath(u"old.log"_qs));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("before\n");
  existing.close();
  ASSERT_TRUE(existing.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  makeLogger(u"old.log"_qs)->logText(u"after\n"_qs);
  EXPECT_EQ(contents(u"old.log"_qs), "before\nafter\n");
  ASSERT_EQ(::stat(QFile::encodeName(folder_.filePath(u"old.log"_qs)).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);  // an existing file keeps its mode
}

TEST_F(HBFileLoggerTest, OpensNothingOutsideItsFolder) {
  QTemporaryDir outside;
  const QString target = outside.filePath(u"victim"_qs);
  QFile victim(target);
  ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
  victim.close();
  ASSERT_TRUE(QFile::link(target, folder_.filePath(u"link.log"_qs)));
  ASSERT_TRUE(QDir(folder_.path()).mkdir(u"sub"_qs));
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder_.filePath(u"pipe.log"_qs)).constData(), 0600), 0);

  struct Row {
    const char* name;
    QString fileName;
    QString folder;
    int code;
  };
  const Row rows[] = {
      {"Empty", u""_qs, folder_.path(), EINVAL},
      {"Dot", u"."_qs, folder_.path(), EINVAL},
      {"DotDot", u".."_qs, folder_.path(), EINVAL},
      {"ParentPath", u"../escape.log"_qs, folder_.path(), EINVAL},
      {"AbsolutePath", target, folder_.path(), EINVAL},
      {"SubfolderPath", u"sub/x.log"_qs, folder_.path(), EINVAL},
      {"NulCharacter", u"a\0b"_qs, folder_.path(), EINVAL},
      {"SymbolicLink", u"link.log"_qs, folder_.path(), ELOOP},
      {"Folder", u"sub"_qs, folder_.path(), EISDIR},
      {"PipeWithoutReader", u"pipe.log"_qs, folder_.path(), ENXIO},
      {"MissingFolder", u"x.log"_qs, folder_.filePath(u"missing"_qs), ENOENT},
      {"NoFolder", u"x.log"_qs, QString(), EINVAL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_FALSE(HBFileLogger::fileHandleForAppendingToFileInFolder(row.fileName, row.folder, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSPOSIXErrorDomain.string());
    EXPECT_EQ(error->code(), row.code);
  }
  EXPECT_EQ(QFileInfo(target).size(), 0);  // the file behind the link was never opened for writing
  EXPECT_FALSE(QFile::exists(folder_.filePath(u"../escape.log"_qs)));
  EXPECT_FALSE(QFile::exists(folder_.filePath(u"missing"_qs)));
}

}  // namespace
