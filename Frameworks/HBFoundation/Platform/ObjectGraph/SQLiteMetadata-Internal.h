// SQLiteMetadata-Internal: the Z_METADATA table (one row: version, store UUID, binary property
// list) on an open connection, and the class-level read and write of a store file's metadata.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSDictionary;
class NSError;

namespace objectgraph {

// The connection forms run inside the caller's transaction and under its connection lock.
// The file forms open a connection of their own for one call (any model version), so another
// thread's store connection is never borrowed.
class SQLiteMetadata {
public:
  // CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB).
  static bool createTable(SQLiteConnection& connection, Ref<NSError>* error);
  // The dictionary of the row's binary property list. 134080 when the file has no Z_METADATA
  // table or row (not a store) or the list is unreadable or not a dictionary.
  static Ref<NSDictionary> read(SQLiteConnection& connection, Ref<NSError>* error);
  // Replaces the one row (Z_UUID from "NSStoreUUID", Z_PLIST the binary list) as given: no key
  // is added or stamped. 134030 when the dictionary is no property list or SQLite fails;
  // 134080 when the file has no Z_METADATA table.
  static bool write(SQLiteConnection& connection, const Ref<NSDictionary>& metadata, Ref<NSError>* error);

  // Class-level read. A writable file in a writable folder is opened read-write without
  // create, so a hot journal rolls back as at any open; only an unwritable one is opened
  // read-only, where a hot journal fails with 134080 carrying SQLITE_READONLY_ROLLBACK (never
  // reported as an unreadable store). Missing file: 260. Options: the store's options
  // ("NSSQLitePragmasOption" applies).
  static Ref<NSDictionary> readFromFile(const QString& path, const Ref<NSDictionary>& options, Ref<NSError>* error);
  static Ref<NSDictionary> readFromFile(const QString& path, const SQLiteOpenOptions& options, Ref<NSError>* error);
  // Class-level write, as given, in one transaction on a connection of its own. Missing file:
  // 260; a file without Z_METADATA is left untouched (134080).
  static bool writeToFile(const Ref<NSDictionary>& metadata, const QString& path, const Ref<NSDictionary>& options,
                          Ref<NSError>* error);
  static bool writeToFile(const Ref<NSDictionary>& metadata, const QString& path, const SQLiteOpenOptions& options,
                          Ref<NSError>* error);

  // ReadWrite when the file and its folder are writable, else ReadOnly.
  static SQLiteOpenMode openModeForExistingFile(const QString& path);
  // The connection forms behind readFromFile, with the mode given (tests force ReadOnly).
  static Ref<NSDictionary> readFromFileWithMode(const QString& path, SQLiteOpenMode mode,
                                                const SQLiteOpenOptions& options, Ref<NSError>* error);
};

}  // namespace objectgraph
