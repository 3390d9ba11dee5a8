// SQLiteStore saves killed at each step of their commit (a child process running a real store
// save through the crash helper): the store reopens with the whole old or the whole new state.
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteStoreFixture.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteTestVFS.h"

#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteCrashModel.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <QFileInfo>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace ObjectGraphTesting;

namespace {

constexpr int kOldItems = 20;
constexpr int kNewItems = 300;

struct StoreKill {
  const char* name;
  const char* operation;
  const char* file;
  int n;
  const char* timing;
  bool killed;
  const char* state;  // "old" or "new" once reopened
};

void PrintTo(const StoreKill& c, std::ostream* os) { *os << c.name; }

int runStoreHelper(const QString& path, const StoreKill& c) {
  std::vector<std::string> arguments = {HB_SQLITE_CRASH_HELPER, "--store", path.toStdString(), c.operation, c.file,
                                        std::to_string(c.n), c.timing, std::to_string(kNewItems)};
  return objectgraph::runChildProgram(std::move(arguments));
}

class SQLiteStoreKill : public SQLiteStoreTest, public ::testing::WithParamInterface<StoreKill> {};

TEST_P(SQLiteStoreKill, ReopensWithTheWholeOldOrNewState) {
  const StoreKill& c = GetParam();
  {
    Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeCrashModel());
    Ref<NSPersistentStore> store = addStore(coordinator, storeURL());
    ASSERT_TRUE(store);
    Ref<NSManagedObjectContext> context = contextOver(coordinator);
    for (int i = 0; i < kOldItems; ++i) {
      NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Item"_qs, context)
          ->setValueForKey(Id(u"old"_qs), u"state"_qs);
    }
    Ref<NSMutableDictionary> metadata = NSMutableDictionary::dictionaryWithDictionary(store->metadata());
    metadata->setObjectForKey(u"old"_qs, u"state"_qs);
    coordinator->setMetadataForPersistentStore(metadata, store);
    ASSERT_TRUE(saveContext(context));
  }
  const int status = runStoreHelper(storePath(), c);
  if (c.killed) {
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  } else {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  const bool isNew = std::string(c.state) == "new";
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeCrashModel());
  Ref<NSPersistentStore> store = addStore(coordinator, storeURL());  // rolls a hot journal back
  ASSERT_TRUE(store);
  EXPECT_EQ(Boxing<QString>::unbox(store->metadata()->objectForKey(u"state"_qs)), QString::fromUtf8(c.state));
  // No hot journal is left (one cut off before its header was synced is empty and ignored).
  EXPECT_FALSE(fileContents(storePath() + u"-journal"_qs).startsWith(QByteArray::fromHex("d9d505f920a163d7")));
  EXPECT_EQ(query(u"PRAGMA integrity_check"_qs), (std::vector<QStringList>{{u"ok"_qs}}));
  const int items = isNew ? kOldItems + kNewItems : kOldItems;
  EXPECT_EQ(query(u"SELECT count(*), count(DISTINCT ZSTATE), min(ZSTATE) FROM ZITEM"_qs),
            (std::vector<QStringList>{{QString::number(items), u"1"_qs, QString::fromUtf8(c.state)}}));
  EXPECT_EQ(query(u"SELECT Z_MAX FROM Z_PRIMARYKEY"_qs), (std::vector<QStringList>{{QString::number(items)}}));
  Ref<NSManagedObjectContext> context = contextOver(coordinator);
  EXPECT_EQ(NS::count(context->executeFetchRequestError(NSFetchRequest::fetchRequestWithEntityName(u"Item"_qs), nullptr)),
            uint64_t(items));
}

INSTANTIATE_TEST_SUITE_P(Steps, SQLiteStoreKill, ::testing::Values(
    StoreKill{"BeforeTheFirstJournalWrite", "write", "journal", 1, "before", true, "old"},
    StoreKill{"AmidTheDatabaseWrites", "write", "database", 3, "after", true, "old"},
    StoreKill{"BeforeTheJournalDelete", "delete", "journal", 1, "before", true, "old"},
    StoreKill{"AfterTheJournalDelete", "delete", "journal", 1, "after", true, "new"},
    StoreKill{"NeverReached", "write", "database", 100000, "after", false, "new"}),
    [](const ::testing::TestParamInfo<StoreKill>& info) { return std::string(info.param.name); });

}  // namespace
