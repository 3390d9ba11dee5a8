// SQLiteConnection-Internal: one connection to a store file, opened with the store pragmas, with
// a statement cache and NSErrors from SQLite's failures.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/SQLitePragmas-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStatementLease-Internal.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_map>

struct sqlite3;
class NSError;

namespace objectgraph {

enum class SQLiteOpenMode {
  ReadWriteCreate,  // creates a missing file (only for the unpublished file of a new store)
  ReadWrite,        // the file must exist (260 otherwise); a hot journal rolls back here
  ReadOnly,         // the file must exist; query_only; a hot journal fails with SQLITE_READONLY_ROLLBACK
};

struct SQLiteOpenOptions {
  SQLitePragmas pragmas;
  // Null: SQLite's default VFS. Else the name of a registered VFS, chosen with the "vfs=" URI
  // parameter (failure injection in tests).
  QString vfsName;
  // PRAGMA query_only=1 on a read-write connection (a store added read-only opens read-write
  // when it can, so a hot journal rolls back, and then refuses writes). Implied by ReadOnly.
  bool queryOnly = false;
};

// Opened SQLITE_OPEN_NOMUTEX: not thread safe. The owner (a store) uses it only under its
// connection lock; class-level metadata calls and migrations open their own for one call.
// Pragmas at open: busy_timeout 10000, foreign_keys OFF, the journal mode and synchronous
// setting of the options (SQLitePragmas). A file already in WAL mode is refused (134080), since
// switching it back would write the file at open.
// SQL is fixed text with bound values; identifiers enter SQL only through quotedIdentifier.
// Closing finalizes the cached statements; leases must have ended by then.
class SQLiteConnection {
public:
  // nil with *error on failure: 260 for a missing file (modes without create), 134080 for a
  // file that is not a database, is damaged or shorter than its header says, is in WAL mode,
  // meets a hot journal it may not roll back (ReadOnly: SQLITE_READONLY_ROLLBACK in the user
  // info), or a refused pragma.
  static std::unique_ptr<SQLiteConnection> open(const QString& path, SQLiteOpenMode mode,
                                                const SQLiteOpenOptions& options, Ref<NSError>* error);
  ~SQLiteConnection();
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;

  const QString& path() const { return path_; }
  SQLiteOpenMode mode() const { return mode_; }
  // Also true for a ReadWrite connection SQLite opened read-only (the file is write-protected).
  bool isReadOnly() const;
  // For what this class does not wrap (registering SQL functions); keep to the same rules.
  sqlite3* handle() const { return db_; }

  // A cached prepared statement (cache keyed by the SQL text; prepared once, re-prepared by
  // SQLite itself after schema changes). Empty lease when preparing failed.
  SQLiteStatementLease statement(const QString& sql);
  // A statement prepared for one use, finalized when the lease ends.
  SQLiteStatementLease uncachedStatement(const QString& sql);
  // Prepares and runs one statement without values or rows (DDL, PRAGMA); false on failure.
  bool execute(const QString& sql);
  void clearStatementCache();  // no lease may be out

  bool isInTransaction() const;
  int64_t changes() const;  // rows changed by the last INSERT, UPDATE or DELETE
  int64_t lastInsertRowId() const;

  // Schema reading with bound names (no SQL from values).
  bool tableExists(const QString& table, bool* exists);
  // Column names in table order; false on failure, an empty list for a missing table.
  bool columnNames(const QString& table, QStringList* names);

  // The last failure SQLite reported on this connection (extended result code and message).
  int lastFailureCode() const { return failureCode_; }
  const QString& lastFailureMessage() const { return failureMessage_; }
  // An NSCocoaErrorDomain error `code` carrying the last failure (see sqliteError) and the path.
  Ref<NSError> errorWithCode(int64_t code, const QString& reason = QString()) const;
  // Records SQLite's code and message for `result` (called by statements on failure).
  void noteFailure(int result);

  // "\"NAME\"" for an ASCII identifier ([A-Za-z_][A-Za-z0-9_]*); anything else raises
  // NSInvalidArgumentException: names reach here only after the model's checks.
  static QString quotedIdentifier(const QString& name);
  static bool isValidIdentifier(const QString& name);

private:
  SQLiteConnection(sqlite3* db, QString path, SQLiteOpenMode mode, bool queryOnly);
  bool configure(const SQLiteOpenOptions& options, Ref<NSError>* error);
  // 134080 when the file is shorter than its header says (a cut-off copy, a lost tail).
  bool checkFileLength(Ref<NSError>* error);
  bool queryText(const QString& sql, QString* text);
  std::unique_ptr<SQLiteStatement> prepare(const QString& sql, bool persistent);

  sqlite3* db_;
  QString path_;
  SQLiteOpenMode mode_;
  bool queryOnly_;
  int failureCode_ = 0;
  QString failureMessage_;
  std::unordered_map<QString, std::unique_ptr<SQLiteStatement>> cache_;
};

// "\"NAME\"": the SQL builders' shorthand for SQLiteConnection::quotedIdentifier.
inline QString quoted(const QString& name) { return SQLiteConnection::quotedIdentifier(name); }

}  // namespace objectgraph
