// SQLiteCrashHelper: a child process for the crash tests. It writes one large transaction
// through the test VFS and is killed (SIGKILL) at the chosen write, sync or delete.
//
//   SQLiteCrashHelper <store path> write|sync|delete database|journal|any <n> before|after <rows>
//                     [delete|truncate|persist]
//
// Started with fork and exec, so it holds no copy of the test process's threads. The
// transaction inserts <rows> rows into ZITEM, marks every row ZSTATE 'new' and sets the
// metadata's "state" to "new"; exit 0 when it committed without being killed, 2 on an error.
//
//   SQLiteCrashHelper --store <store path> write|sync|delete database|journal|any <n> before|after <rows>
//
// does the same through the SQLite store (model of SQLiteCrashModel.h): a context marks every
// item "new", inserts <rows> new items and the coordinator sets the metadata's "state" to "new";
// one save writes it all.
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteMetadata-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteTransaction-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteTestVFS.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteCrashModel.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace objectgraph;

namespace {

int failWith(const char* step, const Ref<NSError>& error) {
  std::fprintf(stderr, "SQLiteCrashHelper: %s failed: %s\n", step,
               error ? qPrintable(error->description()) : "(no error)");
  return 2;
}

bool parse(int argc, char** argv, VFSPoint* point, VFSTiming* timing, int* rows, SQLitePragmas* pragmas) {
  if (argc != 7 && argc != 8) return false;
  const QByteArray operation = argv[2], file = argv[3], timingText = argv[5];
  if (operation == "write") point->operation = VFSOperation::Write;
  else if (operation == "sync") point->operation = VFSOperation::Sync;
  else if (operation == "delete") point->operation = VFSOperation::Delete;
  else return false;
  if (file == "database") point->file = VFSFile::Database;
  else if (file == "journal") point->file = VFSFile::Journal;
  else if (file == "any") point->file = VFSFile::Any;
  else return false;
  point->n = std::atoi(argv[4]);
  if (timingText == "before") *timing = VFSTiming::Before;
  else if (timingText == "after") *timing = VFSTiming::After;
  else return false;
  *rows = std::atoi(argv[6]);
  if (argc == 8 &&
      !SQLitePragmas::fromPragmasDictionary(NSDictionary::of({{u"journal_mode"_qs, QString::fromLatin1(argv[7])}}),
                                            pragmas, nullptr))
    return false;
  return point->n > 0 && *rows > 0;
}

// The store save: nothing is armed until the changes are made, so the counts start with the
// save's transaction.
int storeSave(const QString& path, VFSPoint point, VFSTiming timing, int rows) {
  Ref<NSPersistentStoreCoordinator> coordinator =
      NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(ObjectGraphTesting::makeCrashModel());
  Ref<NSError> error;
  Ref<NSPersistentStore> store = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSSQLiteStoreType, QString(), NSURL::fileURLWithPath(path),
      NSDictionary::of({{Id(QString(kSQLiteVFSOption)), Id(SQLiteTestVFS::name())}}), &error);
  if (!store) return failWith("add", error);
  Ref<NSManagedObjectContext> context =
      NSManagedObjectContext::alloc()->initWithConcurrencyType(NSPrivateQueueConcurrencyType);
  context->setPersistentStoreCoordinator(coordinator);
  bool saved = false;
  context->performBlockAndWait([&] {
    const Ref<NSArray> items =
        context->executeFetchRequestError(NSFetchRequest::fetchRequestWithEntityName(u"Item"_qs), &error);
    for (const Id& item : NS::enumerable(items)) item.as<NSManagedObject>()->setValueForKey(Id(u"new"_qs), u"state"_qs);
    for (int row = 0; row < rows; ++row) {
      Ref<NSManagedObject> item = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Item"_qs, context);
      item->setValueForKey(Id(u"row %1 "_qs.arg(row).leftJustified(200, u'.')), u"name"_qs);
      item->setValueForKey(Id(u"new"_qs), u"state"_qs);
    }
    Ref<NSMutableDictionary> metadata = NSMutableDictionary::dictionaryWithDictionary(store->metadata());
    metadata->setObjectForKey(u"new"_qs, u"state"_qs);
    coordinator->setMetadataForPersistentStore(metadata, store);
    SQLiteTestVFS::killAt(point, timing, [] { std::raise(SIGKILL); });
    saved = context->saveError(&error);
  });
  return saved ? 0 : failWith("store save", error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 8 && std::strcmp(argv[1], "--store") == 0) {
    VFSPoint point{VFSOperation::Write, VFSFile::Any, 0};
    VFSTiming timing = VFSTiming::Before;
    int rows = 0;
    SQLitePragmas unused;
    if (!parse(argc - 1, argv + 1, &point, &timing, &rows, &unused)) return 64;
    return storeSave(QString::fromLocal8Bit(argv[2]), point, timing, rows);
  }
  VFSPoint point{VFSOperation::Write, VFSFile::Any, 0};
  VFSTiming timing = VFSTiming::Before;
  int rows = 0;
  SQLiteOpenOptions options;
  if (!parse(argc, argv, &point, &timing, &rows, &options.pragmas)) {
    std::fprintf(stderr,
                 "usage: %s <store> write|sync|delete database|journal|any <n> before|after <rows> "
                 "[delete|truncate|persist]\n",
                 argv[0]);
    return 64;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  options.vfsName = SQLiteTestVFS::name();
  Ref<NSError> error;
  std::unique_ptr<SQLiteConnection> connection =
      SQLiteConnection::open(path, SQLiteOpenMode::ReadWrite, options, &error);
  if (!connection) return failWith("open", error);
  Ref<NSDictionary> metadata = SQLiteMetadata::read(*connection, &error);
  if (!metadata) return failWith("metadata read", error);

  // Armed after opening, so the counts start with the transaction.
  SQLiteTestVFS::killAt(point, timing, [] { std::raise(SIGKILL); });
  SQLiteTransaction transaction(*connection);
  if (!transaction.begin(&error)) return failWith("begin", error);
  SQLiteStatementLease insert = connection->statement(u"INSERT INTO ZITEM (ZVALUE, ZSTATE) VALUES (?, 'new')"_qs);
  for (int row = 0; row < rows; ++row) {
    insert->bindText(1, u"row %1 "_qs.arg(row).leftJustified(200, u'.'));
    if (!insert->run()) return failWith("insert", connection->errorWithCode(0));
    insert->reset();
  }
  if (!connection->execute(u"UPDATE ZITEM SET ZSTATE='new'"_qs)) return failWith("update", connection->errorWithCode(0));
  Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionaryWithDictionary(metadata);
  changed->setObjectForKey(u"new"_qs, u"state"_qs);
  if (!SQLiteMetadata::write(*connection, changed, &error)) return failWith("metadata write", error);
  if (!transaction.commit(&error)) return failWith("commit", error);
  return 0;
}
