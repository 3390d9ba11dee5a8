// SQLitePublisher: a new store appears whole or not at all, a target made meanwhile wins, and
// leftovers of crashed creations are cleared.
#include "HBFoundation/Platform/ObjectGraph/SQLitePublisher-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

using namespace objectgraph;

namespace {

// The fill of the stores made here: one table, one row.
const auto createItems = [](SQLiteConnection& connection, Ref<NSError>* error) {
  if (connection.execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY, ZNAME TEXT)"_qs) &&
      connection.execute(u"INSERT INTO ZITEM (ZNAME) VALUES ('made here')"_qs))
    return true;
  return fail(error, connection.errorWithCode(kSaveErrorCode));
};

class SQLitePublisherTest : public ::testing::Test {
protected:
  QString target() const { return folder_.filePath(u"Project.state"_qs); }
  QStringList files() const {
    return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  static QString firstName(SQLiteConnection& connection) {
    SQLiteStatementLease select = connection.statement(u"SELECT ZNAME FROM ZITEM ORDER BY Z_PK"_qs);
    return select && select->step() == SQLiteStep::Row ? select->columnText(0) : QString();
  }

  QTemporaryDir folder_;
};

TEST_F(SQLitePublisherTest, CreatesTheStoreWholeUnderItsName) {
  QString filledAt;
  bool created = false;
  Ref<NSError> error;
  std::unique_ptr<SQLiteConnection> connection = SQLitePublisher::createDatabase(
      target(), SQLiteOpenOptions{},
      [&](SQLiteConnection& c, Ref<NSError>* e) {
        filledAt = c.path();
        return createItems(c, e);
      },
      &created, &error);
  ASSERT_TRUE(connection) << NS::description(error).toStdString();
  EXPECT_TRUE(created);
  // Filled under the temporary name beside the target, opened again under the target's.
  EXPECT_EQ(QFileInfo(filledAt).absolutePath(), QFileInfo(target()).absolutePath());
  EXPECT_TRUE(QFileInfo(filledAt).fileName().startsWith(u".Project.state.creating-"_qs));
  EXPECT_TRUE(SQLitePublisher::isTemporaryFileName(QFileInfo(filledAt).fileName()));
  EXPECT_EQ(connection->path(), target());
  EXPECT_FALSE(connection->isReadOnly());
  EXPECT_EQ(firstName(*connection), u"made here"_qs);
  EXPECT_EQ(files(), QStringList{u"Project.state"_qs});  // no temporary file, no journal
}

TEST_F(SQLitePublisherTest, AnExistingTargetIsOpenedAsItIs) {
  ASSERT_TRUE(SQLitePublisher::createDatabase(target(), SQLiteOpenOptions{}, createItems, nullptr, nullptr));
  bool filled = false, created = true;
  std::unique_ptr<SQLiteConnection> connection = SQLitePublisher::createDatabase(
      target(), SQLiteOpenOptions{},
      [&](SQLiteConnection&, Ref<NSError>*) { return filled = true; }, &created, nullptr);
  ASSERT_TRUE(connection);
  EXPECT_FALSE(filled);
  EXPECT_FALSE(created);
  EXPECT_EQ(firstName(*connection), u"made here"_qs);
}

// Another process creates the same store while this one fills its temporary file: the rename
// must not replace that store, and this call opens it instead.
TEST_F(SQLitePublisherTest, ATargetMadeMeanwhileWinsAndTheTemporaryIsRemoved) {
  bool created = true;
  Ref<NSError> error;
  std::unique_ptr<SQLiteConnection> connection = SQLitePublisher::createDatabase(
      target(), SQLiteOpenOptions{},
      [&](SQLiteConnection& c, Ref<NSError>* e) {
        std::unique_ptr<SQLiteConnection> other =
            SQLiteConnection::open(target(), SQLiteOpenMode::ReadWriteCreate, SQLiteOpenOptions{}, e);
        if (!other || !other->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY, ZNAME TEXT)"_qs) ||
            !other->execute(u"INSERT INTO ZITEM (ZNAME) VALUES ('made elsewhere')"_qs))
          return false;
        return createItems(c, e);
      },
      &created, &error);
  ASSERT_TRUE(connection) << NS::description(error).toStdString();
  EXPECT_FALSE(created);
  EXPECT_EQ(firstName(*connection), u"made elsewhere"_qs);
  EXPECT_EQ(files(), QStringList{u"Project.state"_qs});
}

TEST_F(SQLitePublisherTest, AFailedCreationLeavesNothing) {
  struct Row { const char* name; bool raises; };
  for (const Row& row : {Row{"FillFails", false}, Row{"FillRaises", true}}) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const auto fill = [&](SQLiteConnection& c, Ref<NSError>* e) {
      if (!createItems(c, e)) return false;
      if (row.raises) NSException::raise(u"NSInternalInconsistencyException"_qs, u"model check"_qs);
      return fail(e, refusalError(kSaveErrorCode, u"the model said no"_qs));
    };
    const QString raised = HB::Testing::raisedName([&] {
      EXPECT_FALSE(SQLitePublisher::createDatabase(target(), SQLiteOpenOptions{}, fill, nullptr, &error));
    });
    if (row.raises) {
      EXPECT_EQ(raised, u"NSInternalInconsistencyException"_qs);
    } else {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->localizedFailureReason(), u"the model said no"_qs);  // fill's error, as it was
    }
    EXPECT_TRUE(files().isEmpty()) << files().join(u", "_qs).toStdString();
  }
}

TEST_F(SQLitePublisherTest, PublishingAMissingFileFailsWithThePOSIXError) {
  Ref<NSError> error;
  bool existed = true;
  EXPECT_FALSE(SQLitePublisher::publishFile(folder_.filePath(u".x.creating-gone"_qs), target(), &existed, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kOpenErrorCode);
  ASSERT_TRUE(error->underlyingError());
  EXPECT_EQ(error->underlyingError()->domain(), NSPOSIXErrorDomain.string());
  EXPECT_EQ(error->underlyingError()->code(), ENOENT);
  EXPECT_FALSE(existed);
  EXPECT_FALSE(QFile::exists(target()));
}

TEST(SQLitePublisher, RecognisesTemporaryNames) {
  const QString uuid = u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_qs;
  struct Row { QString name; bool temporary; };
  const Row rows[] = {
      {u".Project.state.creating-"_qs + uuid, true},
      {u".Project.state.creating-"_qs + uuid + u"-journal"_qs, true},
      {u".a b.creating-"_qs + uuid, true},
      {u"Project.state.creating-"_qs + uuid, false},         // not hidden
      {u".Project.state.creating-"_qs + uuid.toLower(), false},  // our UUIDs are upper case
      {u".Project.state.creating-"_qs + uuid + u"-wal"_qs, false},
      {u".Project.state.creating-1234"_qs, false},
      {u".Project.state"_qs, false},
      {u"Project.state-journal"_qs, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    EXPECT_EQ(SQLitePublisher::isTemporaryFileName(row.name), row.temporary);
  }
  EXPECT_TRUE(SQLitePublisher::isTemporaryFileName(
      QFileInfo(SQLitePublisher::temporaryPathForTarget(u"/tmp/Project.state"_qs)).fileName()));
}

TEST_F(SQLitePublisherTest, TemporariesOlderThanAnHourAreRemoved) {
  const auto make = [&](const QString& name, std::time_t age) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("left over");
    file.close();
    const std::time_t when = std::time(nullptr) - age;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  };
  const QString stale = u".Project.state.creating-"_qs + NSUUID::UUID()->UUIDString();
  const QString young = u".Project.state.creating-"_qs + NSUUID::UUID()->UUIDString();
  make(stale, 2 * 3600);
  make(stale + u"-journal"_qs, 2 * 3600);
  make(young, 30 * 60);  // perhaps a creation under way in another process
  make(u"Project.state"_qs, 2 * 3600);
  make(u".Project.state.creating-notauuid"_qs, 2 * 3600);

  // Adding a store in the folder clears them.
  ASSERT_TRUE(SQLitePublisher::createDatabase(folder_.filePath(u"Other.state"_qs), SQLiteOpenOptions{}, createItems,
                                              nullptr, nullptr));
  QStringList expected = {u".Project.state.creating-notauuid"_qs, u"Other.state"_qs, u"Project.state"_qs, young};
  expected.sort();
  EXPECT_EQ(files(), expected);
  EXPECT_EQ(SQLitePublisher::removeStaleTemporaryFiles(folder_.path(), std::chrono::minutes(10)), 1);
}

}  // namespace
