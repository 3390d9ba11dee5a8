// SQLiteStore (Open): creating a new store file, or checking an existing one and mapping the
// model's layout onto its entity numbers, tables and columns.
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/LockOrder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/MetadataStamp-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelCacheWriter-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteMetadata-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteModelCache-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLitePrimaryKeyTable-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLitePublisher-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteSchema-Internal.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace objectgraph {

namespace {

SQLiteColumnType columnTypeNamed(const QString& type) {
  if (type == u"INTEGER"_qs) return SQLiteColumnType::Integer;
  if (type == u"REAL"_qs) return SQLiteColumnType::Real;
  if (type == u"NUMERIC"_qs) return SQLiteColumnType::Numeric;
  if (type == u"TEXT"_qs) return SQLiteColumnType::Text;
  return SQLiteColumnType::Blob;
}

bool fileExists(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

QString joinName(int64_t number, const QString& relationshipName) {
  return u"Z_"_qs + QString::number(number) + relationshipName.toUpper();
}

QStringList sortedStrings(const Ref<NSSet>& set) {
  QStringList strings;
  for (const Id& x : NS::enumerable(set)) strings.append(Boxing<QString>::unbox(x));
  std::sort(strings.begin(), strings.end());
  return strings;
}

}  // namespace

bool SQLiteStore::openOptionsFromStore(SQLiteOpenOptions* options, Ref<NSError>* error) const {
  if (!SQLitePragmas::fromStoreOptions(this->options(), &options->pragmas, error)) return false;
  // Tests choose the failure-injection VFS; a name selects only among VFSes registered in the
  // process, and an unknown one fails the open.
  options->vfsName = Boxing<QString>::unbox(this->options()->objectForKey(QString(kSQLiteVFSOption)));
  // A store added read-only still opens read-write when it can, so a hot journal rolls back;
  // query_only then refuses every write.
  options->queryOnly = isReadOnly();
  return true;
}

// The framework's keys as a new store carries them (stamped in the one place that stamps them).
Ref<NSDictionary> SQLiteStore::stampedMetadata() const {
  return MetadataStamp::stamped(nullptr, NSSQLiteStoreType, MetadataStamp::newStoreUUID(),
                                Ref<NSManagedObjectModel>(const_cast<NSManagedObjectModel*>(model_)));
}

// Schema, keys, metadata and model cache, inside the publisher's one transaction.
bool SQLiteStore::fillNewFile(SQLiteConnection& connection, const Ref<NSDictionary>& metadata, Ref<NSError>* error) {
  for (const TableLayout& table : layout_->tables()) {
    std::vector<SQLiteColumn> columns = {{u"Z_PK"_qs, SQLiteColumnType::IntegerPrimaryKey},
                                         {u"Z_ENT"_qs, SQLiteColumnType::Integer},
                                         {u"Z_OPT"_qs, SQLiteColumnType::Integer}};
    for (const ColumnLayout& column : table.columns) columns.push_back({column.name, columnTypeNamed(column.type)});
    if (!SQLiteSchema::createTable(connection, table.name, columns, error)) return false;
  }
  for (const JoinTableLayout& join : layout_->joinTables()) {
    if (!SQLiteSchema::createJoinTable(connection, join.name, join.firstColumn, join.secondColumn, error)) return false;
  }
  for (const IndexLayout& index : layout_->indexes()) {
    if (!SQLiteSchema::createIndex(connection, index.name, index.table,
                                   QStringList(index.columns.begin(), index.columns.end()), error))
      return false;
  }
  if (!SQLitePrimaryKeyTable::createTable(connection, error)) return false;
  for (const EntityLayout& entry : layout_->entities()) {
    if (!SQLitePrimaryKeyTable::insertRow(connection, {entry.entityNumber, entry.entity->name(), entry.superNumber, 0},
                                          error))
      return false;
  }
  return SQLiteMetadata::createTable(connection, error) && SQLiteMetadata::write(connection, metadata, error) &&
         SQLiteModelCache::createTable(connection, error) &&
         SQLiteModelCache::write(connection, ModelCacheWriter::canonicalJSON(model_), error);
}

// Entity numbers from Z_PRIMARYKEY by name, then every table and column the layout needs, by
// name. A file missing any of them is of another schema (134020) and is left as it is.
bool SQLiteStore::mapFile(SQLiteConnection& connection, Ref<NSError>* error) {
  const auto schemaError = [&](const QString& reason) {
    return fail(error, refusalError(kIncompatibleSchemaErrorCode, reason, connection.path()));
  };
  bool exists = false;
  if (!connection.tableExists(u"Z_PRIMARYKEY"_qs, &exists)) return fail(error, connection.errorWithCode(kOpenErrorCode));
  if (!exists) return schemaError(u"the file has no Z_PRIMARYKEY table"_qs);
  std::vector<SQLitePrimaryKeyRow> rows;
  if (!SQLitePrimaryKeyTable::readRows(connection, &rows, error)) return false;
  fileNumbers_.clear();
  entitiesByFileNumber_.clear();
  tables_.clear();
  joins_.clear();
  keys_.clear();
  for (const EntityLayout& entry : layout_->entities()) {
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const SQLitePrimaryKeyRow& r) { return r.name == entry.entity->name(); });
    if (row == rows.end()) return schemaError(u"the file has no Z_PRIMARYKEY row for entity %1"_qs.arg(entry.entity->name()));
    fileNumbers_[entry.entity] = row->entity;
    entitiesByFileNumber_[row->entity] = entry.entity;
    if (!entry.entity->superentity()) keys_[entry.entity] = {row->max, row->max};
  }

  const auto requireColumns = [&](const QString& table, const QStringList& needed) {
    QStringList present;
    if (!connection.columnNames(table, &present)) return fail(error, connection.errorWithCode(kOpenErrorCode));
    if (present.isEmpty()) return schemaError(u"the file has no table %1"_qs.arg(table));
    for (const QString& column : needed) {
      if (!present.contains(column)) return schemaError(u"the file's table %1 has no column %2"_qs.arg(table, column));
    }
    return true;
  };
  for (const TableLayout& table : layout_->tables()) {
    QStringList needed = {u"Z_PK"_qs, u"Z_ENT"_qs, u"Z_OPT"_qs};
    SQLiteTableMapping mapping;
    mapping.layout = &table;
    mapping.rootNumber = fileNumbers_.at(table.root);
    int next = 3;
    for (const ColumnLayout& column : table.columns) {
      needed.append(column.name);
      mapping.valueColumn.push_back(next++);
    }
    // A to-one into a tree of several entities reads its destination's Z_ENT with the row, so
    // the object ID names the concrete entity (its object gets the right class and slots).
    for (const ColumnLayout& column : table.columns) {
      const auto* relationship = column.isToOne ? dynamic_cast<const NSRelationshipDescription*>(column.property) : nullptr;
      const bool polymorphic = relationship && relationship->destinationEntity() &&
                               NS::count(relationship->destinationEntity()->subentities()) > 0;
      mapping.destinationEntityColumn.push_back(polymorphic ? next++ : -1);
    }
    mapping.columnCount = next;
    if (!requireColumns(table.name, needed)) return false;
    tables_[table.root] = std::move(mapping);
  }
  for (const JoinTableLayout& join : layout_->joinTables()) {
    SQLiteJoinMapping mapping;
    mapping.layout = &join;
    const int64_t a = fileNumbers_.at(join.relationshipA->entity().get());
    const int64_t b = fileNumbers_.at(join.relationshipB->entity().get());
    mapping.name = joinName(a, join.relationshipA->name());
    mapping.firstColumn = joinName(a, join.relationshipB->name());
    mapping.secondColumn = joinName(b, join.relationshipA->name());
    if (!requireColumns(mapping.name, {mapping.firstColumn, mapping.secondColumn})) return false;
    joins_[&join] = std::move(mapping);
  }
  for (auto& [root, mapping] : tables_) {
    mapping.selectSQL = u"SELECT "_qs + rowColumnsSQL(mapping, u"t0"_qs) + u" FROM "_qs +
                        SQLiteConnection::quotedIdentifier(mapping.layout->name) + u" AS t0"_qs;
  }
  return true;
}

bool SQLiteStore::loadMetadata(Ref<NSError>* error) {
  const Ref<NSPersistentStoreCoordinator> coordinator = persistentStoreCoordinator();
  if (!coordinator) return fail(error, refusalError(kOpenErrorCode, u"the store has no coordinator"_qs));
  model_ = coordinator->managedObjectModel().get();
  layout_ = &ModelFreezer::layout(model_);
  insertTexts_.clear();
  const Ref<NSURL> url = URL();
  if (!url || !url->isFileURL() || url->path().isEmpty())
    return fail(error, refusalError(kOpenErrorCode, u"an SQLite store needs a file URL (got %1)"_qs.arg(
                                                        url ? url->absoluteString() : u"nil"_qs)));
  const QString path = url->path();
  SQLiteOpenOptions openOptions;
  if (!openOptionsFromStore(&openOptions, error)) return false;
  // What a crash during an earlier creation left in this folder.
  SQLitePublisher::removeStaleTemporaryFiles(QFileInfo(path).absolutePath());

  ConnectionLockGuard lock(connectionMutex_);
  openOptions_ = openOptions;
  Ref<NSDictionary> metadata;
  bool created = false;
  if (!fileExists(path)) {
    if (isReadOnly())
      return fail(error, posixError(NSFileReadNoSuchFileError, ENOENT, path,
                                    u"there is no store file, and a store added read-only is never created"_qs));
    metadata = stampedMetadata();
    connection_ = SQLitePublisher::createDatabase(
        path, openOptions_, [&](SQLiteConnection& c, Ref<NSError>* e) { return fillNewFile(c, metadata, e); },
        &created, error);
  } else {
    connection_ = SQLiteConnection::open(path, SQLiteMetadata::openModeForExistingFile(path), openOptions_, error);
  }
  if (!connection_) return false;
  // Anything failing from here leaves the file as it is and the store closed.
  std::unique_ptr<SQLiteConnection> opened = std::move(connection_);
  bool stampHashes = false;
  if (!created) {
    metadata = SQLiteMetadata::read(*opened, error);
    if (!metadata) return false;
    // The store's identity: IDs, URIs and the coordinator's same-store check all rest on it.
    const Ref<NSString> uuid = metadata->objectForKey(QString(NSStoreUUIDKey)).as<NSString>();
    if (!uuid || uuid->length() == 0)
      return fail(error, refusalError(kOpenErrorCode,
                                      u"the store's metadata has no NSStoreUUID string: the file is damaged"_qs, path));
    if (!model_->isConfigurationCompatibleWithStoreMetadata(QString(), metadata)) {
      const QStringList theirs =
          sortedStrings(NSSet::setWithArray(metadata->objectForKey(QString(NSStoreModelVersionIdentifiersKey)).as<NSArray>()));
      const QString reason =
          u"the store was written by another model version (identifiers: %1; this model: %2): its entity hashes "
          u"differ, and the store is not migrated"_qs.arg(theirs.join(u", "_qs),
                                                           sortedStrings(model_->versionIdentifiers()).join(u", "_qs));
      Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
      info->setObjectForKey(metadata, QString(NSStoreMetadataErrorKey));
      info->setObjectForKey(reason, QString(NSLocalizedFailureReasonErrorKey));
      info->setObjectForKey(path, QString(NSFilePathErrorKey));
      return fail(error, NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain,
                                                              NSPersistentStoreIncompatibleVersionHashError, info));
    }
    // Opened under an accepted foreign hash set: the next save stamps our hashes.
    const Ref<NSDictionary> ours = model_->entityVersionHashesByName();
    if (!NS::isEqual(metadata->objectForKey(QString(NSStoreModelVersionHashesKey)), ours)) {
      Ref<NSMutableDictionary> stamped = NSMutableDictionary::dictionaryWithDictionary(metadata);
      stamped->setObjectForKey(ours, QString(NSStoreModelVersionHashesKey));
      stamped->setObjectForKey(NSNumber::numberWithLongLong(NSStoreModelVersionHashesVersion),
                               QString(NSStoreModelVersionHashesVersionKey));
      metadata = stamped->copy().as<NSDictionary>();
      stampHashes = true;
    }
  }
  if (!mapFile(*opened, error)) return false;
  connection_ = std::move(opened);
  NSPersistentStore::setMetadata(metadata);  // as read: nothing to write
  writtenMetadataGeneration_ = metadataGeneration_ = stampHashes ? 1 : 0;
  if (stampHashes) writtenMetadataGeneration_ = 0;
  return true;
}

}  // namespace objectgraph
