// SQLiteMetadata: Z_METADATA through NSPropertyListSerialization's binary form.
#include "HBFoundation/Platform/ObjectGraph/SQLiteMetadata-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteTransaction-Internal.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace objectgraph {

namespace {

constexpr int64_t kMetadataVersion = 1;  // Z_VERSION of the one row

Ref<NSError> withUnderlying(int64_t code, const QString& reason, const QString& path, const Ref<NSError>& underlying) {
  Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
  userInfo->setObjectForKey(reason, QString(NSLocalizedFailureReasonErrorKey));
  userInfo->setObjectForKey(path, QString(NSFilePathErrorKey));
  if (underlying) userInfo->setObjectForKey(underlying, QString(NSUnderlyingErrorKey));
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code, userInfo);
}

// 134080 for a file without the table: such a file is no store, and nothing is written to it.
bool requireMetadataTable(SQLiteConnection& connection, Ref<NSError>* error) {
  bool exists = false;
  if (!connection.tableExists(u"Z_METADATA"_qs, &exists)) return fail(error, connection.errorWithCode(kOpenErrorCode));
  if (!exists)
    return fail(error, refusalError(kOpenErrorCode, u"the file is no store: it has no Z_METADATA table"_qs,
                                    connection.path()));
  return true;
}

bool openOptionsFromStoreOptions(const Ref<NSDictionary>& options, SQLiteOpenOptions* openOptions,
                                 Ref<NSError>* error) {
  return SQLitePragmas::fromStoreOptions(options, &openOptions->pragmas, error);
}

}  // namespace

bool SQLiteMetadata::createTable(SQLiteConnection& connection, Ref<NSError>* error) {
  if (!connection.execute(
          u"CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB)"_qs))
    return fail(error, connection.errorWithCode(kSaveErrorCode));
  return true;
}

Ref<NSDictionary> SQLiteMetadata::read(SQLiteConnection& connection, Ref<NSError>* error) {
  if (!requireMetadataTable(connection, error)) return nullptr;
  SQLiteStatementLease statement =
      connection.statement(u"SELECT Z_PLIST FROM Z_METADATA ORDER BY Z_VERSION LIMIT 1"_qs);
  if (!statement) return failNil(error, connection.errorWithCode(kOpenErrorCode));
  switch (statement->step()) {
    case SQLiteStep::Failed: return failNil(error, connection.errorWithCode(kOpenErrorCode));
    case SQLiteStep::Done:
      return failNil(error, refusalError(kOpenErrorCode, u"the store's Z_METADATA table has no row"_qs, connection.path()));
    case SQLiteStep::Row: break;
  }
  const QByteArray data = statement->columnBlob(0);
  // Every store writes a whole property list; a NULL or empty blob would read as an empty
  // dictionary and pass for metadata of another model, hiding the damage.
  if (data.isEmpty())
    return failNil(error, refusalError(kOpenErrorCode, u"the store's metadata is empty: the file is damaged"_qs,
                                       connection.path()));
  Ref<NSError> plistError;
  const Id plist = NSPropertyListSerialization::propertyListWithDataOptionsFormatError(data, NSPropertyListImmutable,
                                                                                       nullptr, &plistError);
  const Ref<NSDictionary> metadata = plist.as<NSDictionary>();
  if (!metadata)
    return failNil(error, withUnderlying(kOpenErrorCode, u"the store's metadata is no property-list dictionary"_qs,
                                      connection.path(), plistError));
  return metadata;
}

bool SQLiteMetadata::write(SQLiteConnection& connection, const Ref<NSDictionary>& metadata, Ref<NSError>* error) {
  Ref<NSError> plistError;
  const QByteArray data = NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(
      metadata ? Id(metadata) : Id(NSDictionary::dictionary()), NSPropertyListBinaryFormat_v1_0, 0, &plistError);
  if (data.isNull())
    return fail(error, withUnderlying(kSaveErrorCode, u"the metadata is no property list"_qs, connection.path(),
                                      plistError));
  if (!requireMetadataTable(connection, error)) return false;
  const QString storeUUID = metadata ? Boxing<QString>::unbox(metadata->objectForKey(u"NSStoreUUID"_qs)) : QString();
  // One row whatever its Z_VERSION: update it, insert only into an empty table.
  SQLiteStatementLease update = connection.statement(u"UPDATE Z_METADATA SET Z_UUID=?, Z_PLIST=?"_qs);
  if (!update) return fail(error, connection.errorWithCode(kSaveErrorCode));
  update->bindText(1, storeUUID);
  update->bindBlob(2, data);
  if (!update->run()) return fail(error, connection.errorWithCode(kSaveErrorCode));
  if (connection.changes() > 0) return true;
  SQLiteStatementLease insert =
      connection.statement(u"INSERT INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (?, ?, ?)"_qs);
  if (!insert) return fail(error, connection.errorWithCode(kSaveErrorCode));
  insert->bindInt64(1, kMetadataVersion);
  insert->bindText(2, storeUUID);
  insert->bindBlob(3, data);
  if (!insert->run()) return fail(error, connection.errorWithCode(kSaveErrorCode));
  return true;
}

SQLiteOpenMode SQLiteMetadata::openModeForExistingFile(const QString& path) {
  const QByteArray file = QFile::encodeName(path);
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  // Both must be writable: rolling a hot journal back rewrites the file and deletes the
  // journal in the folder.
  const bool writable = ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK) == 0;
  return writable ? SQLiteOpenMode::ReadWrite : SQLiteOpenMode::ReadOnly;
}

Ref<NSDictionary> SQLiteMetadata::readFromFileWithMode(const QString& path, SQLiteOpenMode mode,
                                                       const SQLiteOpenOptions& options, Ref<NSError>* error) {
  std::unique_ptr<SQLiteConnection> connection = SQLiteConnection::open(path, mode, options, error);
  if (!connection) return nullptr;
  return read(*connection, error);
}

Ref<NSDictionary> SQLiteMetadata::readFromFile(const QString& path, const SQLiteOpenOptions& options,
                                               Ref<NSError>* error) {
  return readFromFileWithMode(path, openModeForExistingFile(path), options, error);
}

Ref<NSDictionary> SQLiteMetadata::readFromFile(const QString& path, const Ref<NSDictionary>& options,
                                               Ref<NSError>* error) {
  SQLiteOpenOptions openOptions;
  if (!openOptionsFromStoreOptions(options, &openOptions, error)) return nullptr;
  return readFromFile(path, openOptions, error);
}

bool SQLiteMetadata::writeToFile(const Ref<NSDictionary>& metadata, const QString& path,
                                 const SQLiteOpenOptions& options, Ref<NSError>* error) {
  std::unique_ptr<SQLiteConnection> connection =
      SQLiteConnection::open(path, SQLiteOpenMode::ReadWrite, options, error);
  if (!connection) return false;
  SQLiteTransaction transaction(*connection);
  if (!transaction.begin(error) || !write(*connection, metadata, error)) return false;
  return transaction.commit(error);
}

bool SQLiteMetadata::writeToFile(const Ref<NSDictionary>& metadata, const QString& path,
                                 const Ref<NSDictionary>& options, Ref<NSError>* error) {
  SQLiteOpenOptions openOptions;
  if (!openOptionsFromStoreOptions(options, &openOptions, error)) return false;
  return writeToFile(metadata, path, openOptions, error);
}

}  // namespace objectgraph
