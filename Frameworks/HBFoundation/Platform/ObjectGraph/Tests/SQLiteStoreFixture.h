// SQLiteStoreFixture: a store file in a temporary folder, coordinators over it, and plain-SQL
// reading of the file, shared by the SQLite store tests.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ObjectGraphTesting {

inline QByteArray fileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SQLiteStoreTest : public ::testing::Test {
protected:
  QString storePath() const { return folder.filePath(u"store.sqlite"_qs); }
  Ref<NSURL> storeURL() const { return NSURL::fileURLWithPath(storePath()); }

  static Ref<NSPersistentStoreCoordinator> coordinatorWith(const Ref<NSManagedObjectModel>& model) {
    Ref<NSPersistentStoreCoordinator> coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    EXPECT_TRUE(coordinator);
    return coordinator;
  }

  static Ref<NSPersistentStore> addStore(const Ref<NSPersistentStoreCoordinator>& coordinator, const Ref<NSURL>& url,
                                         const Ref<NSDictionary>& options = nullptr, Ref<NSError>* error = nullptr) {
    Ref<NSError> failure;
    Ref<NSPersistentStore> store = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
        NSSQLiteStoreType, QString(), url, options, &failure);
    if (error) {
      *error = failure;
    } else {
      EXPECT_TRUE(store) << NS::description(failure).toStdString();
    }
    return store;
  }

  static Ref<NSManagedObjectContext> contextOver(const Ref<NSPersistentStoreCoordinator>& coordinator) {
    Ref<NSManagedObjectContext> context = NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator);
    return context;
  }

  static bool saveContext(const Ref<NSManagedObjectContext>& context) {
    Ref<NSError> error;
    const bool ok = context->saveError(&error);
    EXPECT_TRUE(ok) << NS::description(error).toStdString();
    return ok;
  }

  // A plain connection on the file, as other code reading the store with SQL has.
  std::unique_ptr<objectgraph::SQLiteConnection> plainConnection() const {
    Ref<NSError> error;
    auto connection = objectgraph::SQLiteConnection::open(storePath(), objectgraph::SQLiteOpenMode::ReadOnly,
                                                          objectgraph::SQLiteOpenOptions{}, &error);
    EXPECT_TRUE(connection) << NS::description(error).toStdString();
    return connection;
  }

  // The rows of a query, each column as text (NULL as "NULL").
  std::vector<QStringList> query(const QString& sql) const {
    std::vector<QStringList> rows;
    auto connection = plainConnection();
    if (!connection) return rows;
    objectgraph::SQLiteStatementLease statement = connection->uncachedStatement(sql);
    EXPECT_TRUE(statement) << sql.toStdString();
    if (!statement) return rows;
    while (statement->step() == objectgraph::SQLiteStep::Row) {
      QStringList row;
      for (int c = 0; c < statement->columnCount(); ++c)
        row.append(statement->columnIsNull(c) ? u"NULL"_qs : statement->columnText(c));
      rows.push_back(row);
    }
    return rows;
  }

  QTemporaryDir folder;
};

}  // namespace ObjectGraphTesting
