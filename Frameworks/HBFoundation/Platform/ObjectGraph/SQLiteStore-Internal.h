// SQLiteStore-Internal: the "SQLite" store type: one store file, its connection and the mapping of
// the model's layout onto the file's tables, entity numbers and keys.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class NSManagedObjectModel;

namespace objectgraph {

// A store option naming the SQLite VFS the store's connections use (the tests' failure
// injection); absent: SQLite's default.
HB_STRING_CONSTANT(kSQLiteVFSOption, "_HBSQLiteVFSName");

class ModelLayout;
struct EntityLayout;
struct JoinTableLayout;
struct StoreConflict;
struct TableLayout;

// A root table of the model as the file has it: the layout's table, and where each column sits
// in the row columns read by readRow (rowColumnsSQL). Columns are named, never positional, so
// tables rebuilt by other code open as before.
struct SQLiteTableMapping {
  const TableLayout* layout = nullptr;
  int64_t rootNumber = 0;  // the root's Z_ENT in the file: its Z_PRIMARYKEY row holds Z_MAX
  // For each layout column (same index): the position of its value after Z_PK, Z_ENT, Z_OPT,
  // and, for a to-one whose destination tree has several entities, the position of the
  // destination row's Z_ENT (read with a subquery), else -1.
  std::vector<int> valueColumn;
  std::vector<int> destinationEntityColumn;
  int columnCount = 0;  // the row columns in all
  QString selectSQL;    // SELECT <row columns> FROM <table> AS t0
};

// A many-to-many join table under the name the file's entity numbers give it.
struct SQLiteJoinMapping {
  const JoinTableLayout* layout = nullptr;
  QString name, firstColumn, secondColumn;  // first: A's key, second: B's key
};

// Opened by loadMetadata (the coordinator's add): a missing file is made through the publisher
// in one transaction; an existing one is checked (metadata, hashes, entity numbers, tables and
// columns by name). Every access to the connection, the key counters and the mapping's use
// runs under the connection lock, a mutex of the store held only inside these members (never
// while calling a context, the coordinator's gate or subclass code).
class SQLiteStore : public NSPersistentStore {
  HB_OBJECT(SQLiteStore, NSPersistentStore)
public:
  // Class-level metadata of a store file, on a connection of its own for one call.
  struct ClassMethods : NSPersistentStore::ClassMethods {
    Ref<NSDictionary> metadataForPersistentStoreWithURLError(const Ref<NSURL>& url, Ref<NSError>* error) override;
    bool setMetadataForPersistentStoreWithURLError(const Ref<NSDictionary>& metadata, const Ref<NSURL>& url,
                                                   Ref<NSError>* error) override;
    // Migration (SQLiteStore-Migration.cpp): the whole new file is published before it is added.
    bool storesLiveInFiles() override { return true; }
    bool writeStoreFileWithRows(const Ref<NSURL>& url, const Ref<NSManagedObjectModel>& model,
                                const Ref<NSDictionary>& metadata, const std::vector<RowRef>& rows,
                                const Ref<NSDictionary>& options, Ref<NSError>* error) override;
  };

  QString type() const override;
  bool loadMetadata(Ref<NSError>* error) override;
  // Reopens the connection at the new path: SQLite names the journal after the opened path.
  void setURL(const Ref<NSURL>& url) override;
  // Marks the metadata to be written with the next save.
  void setMetadata(const Ref<NSDictionary>& metadata) override;
  // Closes the connection: a removed store keeps its object (IDs name it) but not its file.
  void willRemoveFromPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>& coordinator) override;

  RowRef loadRow(const Ref<NSManagedObjectID>& objectID, Ref<NSError>* error) override;
  Ref<NSSet> relationshipIDs(const StoreRow& row, const NSRelationshipDescription* relationship,
                             Ref<NSError>* error) override;
  bool loadRows(NSEntityDescription* rootEntity, const std::vector<int64_t>& keys, std::vector<RowRef>& rows,
                Ref<NSError>* error) override;
  bool relationshipIDsForRows(const std::vector<RowRef>& rows, const NSRelationshipDescription* relationship,
                              std::vector<Ref<NSSet>>& ids, Ref<NSError>* error) override;
  // Through the SQL compiler (SQLiteStore-Fetch.cpp): what translates runs in SQL over the
  // file's entity numbers and join tables, the answer says what did.
  bool fetchRows(const FetchRowsQuery& query, FetchRowsAnswer& answer, Ref<NSError>* error) override;
  bool obtainKeys(NSEntityDescription* rootEntity, uint64_t count, std::vector<int64_t>& keys,
                  Ref<NSError>* error) override;
  bool saveChanges(const SaveChanges& changes, SaveFailure* failure, Ref<NSError>* error) override;

  // MARK: Row reading, for statements other code builds (the SQL compiler)
  // Call with the connection lock held (connectionLock()).
  std::unique_lock<std::mutex> connectionLock() const { return std::unique_lock(connectionMutex_); }
  SQLiteConnection* connection() const { return connection_.get(); }
  const SQLiteTableMapping* tableForEntity(const NSEntityDescription* entity) const;
  // "alias"."Z_PK", "alias"."Z_ENT", "alias"."Z_OPT", then each column, then the destination
  // Z_ENT subqueries: the columns readRow reads from firstColumn on.
  QString rowColumnsSQL(const SQLiteTableMapping& table, const QString& alias) const;
  // The row at the statement's current step; nil with 259 for values that do not decode or
  // an entity number the file does not know.
  RowRef readRow(SQLiteStatement& statement, const SQLiteTableMapping& table, int firstColumn,
                 const QString& storeIdentifier, Ref<NSError>* error) const;
  // The file's Z_ENT of an entity (0 when unknown), and the numbers of it and its sub-entities.
  int64_t fileEntityNumber(const NSEntityDescription* entity) const;
  std::vector<int64_t> fileEntityNumbers(const NSEntityDescription* entity, bool includesSubentities) const;

protected:
  SQLiteStore() = default;
  ~SQLiteStore() override;

private:
  struct KeyCounter {
    int64_t fileMax = 0;  // Z_MAX as last seen in the file (read in a save, or committed)
    int64_t next = 0;     // the largest key handed out (reserved or used)
  };

  bool openOptionsFromStore(SQLiteOpenOptions* options, Ref<NSError>* error) const;
  bool createFile(const QString& path, Ref<NSDictionary>* metadata, Ref<NSError>* error);
  bool fillNewFile(SQLiteConnection& connection, const Ref<NSDictionary>& metadata, Ref<NSError>* error);
  bool mapFile(SQLiteConnection& connection, Ref<NSError>* error);
  Ref<NSDictionary> stampedMetadata() const;
  // Migration: schema, rows (keys kept) and metadata written into a new file published at path,
  // by a store object never added to a coordinator.
  bool writeNewFileWithRows(const QString& path, const Ref<NSManagedObjectModel>& model,
                            const Ref<NSDictionary>& metadata, const std::vector<RowRef>& rows, Ref<NSError>* error);

  RowRef loadRowLocked(NSEntityDescription* entity, int64_t key, const QString& storeIdentifier, Ref<NSError>* error);
  QString selectRowsSQL(const SQLiteTableMapping& table, const QString& where) const;
  const SQLiteJoinMapping* joinForRelationship(const NSRelationshipDescription* relationship) const;
  Ref<NSManagedObjectID> destinationID(const NSRelationshipDescription* relationship, int64_t key,
                                       int64_t entityNumber, const QString& storeIdentifier) const;
  bool readRelationshipIDs(const NSRelationshipDescription* relationship, const std::vector<int64_t>& owners,
                           std::unordered_map<int64_t, std::vector<Id>>& found, const QString& storeIdentifier,
                           Ref<NSError>* error);
  bool requireConnection(Ref<NSError>* error, int64_t code) const;

  // Saving, inside the save's transaction.
  bool takeKeysOfNewRows(const std::vector<RowRef>& inserted, bool* taken, Ref<NSError>* error);
  bool insertRow(const StoreRow& row, Ref<NSError>* error);
  bool updateRow(const StoreRow& row, const StoreRow* from, bool* conflicted, Ref<NSError>* error);
  bool deleteRow(NSEntityDescription* entity, int64_t key, int64_t expectedVersion, bool* conflicted,
                 Ref<NSError>* error);
  bool writeJoinRows(const StoreRow& row, const StoreRow* from, bool inserted, Ref<NSError>* error);
  bool bindColumns(SQLiteStatement& statement, int firstIndex, const StoreRow& row,
                   const std::vector<size_t>& stored, Ref<NSError>* error) const;

  const NSManagedObjectModel* model_ = nullptr;
  const ModelLayout* layout_ = nullptr;
  // Each entity's INSERT text and stored slots, built on its first insert rather than per row;
  // emptied whenever layout_ is set (the keys point into it). Used under the connection lock.
  struct InsertText {
    QString sql;
    std::vector<size_t> stored;
  };
  std::unordered_map<const EntityLayout*, InsertText> insertTexts_;
  mutable std::mutex connectionMutex_;
  std::unique_ptr<SQLiteConnection> connection_;
  SQLiteOpenOptions openOptions_;
  // Filled by loadMetadata before the store joins its coordinator; read-only afterwards.
  std::unordered_map<const NSEntityDescription*, int64_t> fileNumbers_;
  std::unordered_map<int64_t, NSEntityDescription*> entitiesByFileNumber_;
  std::unordered_map<const NSEntityDescription*, SQLiteTableMapping> tables_;  // by root entity
  std::unordered_map<const JoinTableLayout*, SQLiteJoinMapping> joins_;
  // Under the connection lock.
  std::unordered_map<const NSEntityDescription*, KeyCounter> keys_;  // by root entity
  uint64_t metadataGeneration_ = 0;  // raised by setMetadata
  uint64_t writtenMetadataGeneration_ = 0;
};

}  // namespace objectgraph
