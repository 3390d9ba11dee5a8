// SQLiteConnection: opening with the store pragmas, the statement cache, schema queries and
// errors.
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteFunctions-Internal.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>

namespace objectgraph {

namespace {

constexpr int kBusyTimeoutMilliseconds = 10000;

// "file:" URI of an absolute path: bytes outside the unreserved set are percent-encoded, so
// '?', '#' and '%' in a folder name stay part of the path.
QByteArray fileURI(const QString& path, const QString& vfsName) {
  QByteArray uri = "file:";
  uri += QFileInfo(path).absoluteFilePath().toUtf8().toPercentEncoding("/");
  if (!vfsName.isNull()) uri += "?vfs=" + vfsName.toUtf8().toPercentEncoding();
  return uri;
}

bool fileExists(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

}  // namespace

SQLiteConnection::SQLiteConnection(sqlite3* db, QString path, SQLiteOpenMode mode, bool queryOnly)
    : db_(db), path_(std::move(path)), mode_(mode), queryOnly_(queryOnly) {}

SQLiteConnection::~SQLiteConnection() {
  cache_.clear();
  // Every statement is finalized by now (leases end before their connection), so close
  // succeeds; close_v2 would only defer a leak into a zombie connection.
  const int result = sqlite3_close(db_);
  HBAssert(result == SQLITE_OK, "closing %@ left statements open", path_);
}

std::unique_ptr<SQLiteConnection> SQLiteConnection::open(const QString& path, SQLiteOpenMode mode,
                                                         const SQLiteOpenOptions& options, Ref<NSError>* error) {
  if (!options.vfsName.isNull() && !sqlite3_vfs_find(options.vfsName.toUtf8().constData())) {
    return failNil(error, refusalError(kOpenErrorCode, u"no SQLite VFS named \"%1\""_qs.arg(options.vfsName), path));
  }
  if (mode != SQLiteOpenMode::ReadWriteCreate && !fileExists(path)) {
    return failNil(error, posixError(NSFileReadNoSuchFileError, ENOENT, path));
  }
  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  switch (mode) {
    case SQLiteOpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case SQLiteOpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case SQLiteOpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
  }
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(fileURI(path, options.vfsName).constData(), &db, flags, nullptr);
  if (result != SQLITE_OK) {
    // SQLite hands out a handle even when opening failed; it holds the message.
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(result));
    sqlite3_close(db);
    return failNil(error, sqliteError(kOpenErrorCode, result, message, path));
  }
  std::unique_ptr<SQLiteConnection> connection(
      new SQLiteConnection(db, path, mode, options.queryOnly || mode == SQLiteOpenMode::ReadOnly));
  if (!connection->configure(options, error)) return nullptr;
  return connection;
}

bool SQLiteConnection::configure(const SQLiteOpenOptions& options, Ref<NSError>* error) {
  sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
  if (!registerSQLFunctions(db_)) return fail(error, errorWithCode(kOpenErrorCode));
  // SQLite reads nothing at open; the first statement reads the header, which is where a file
  // that is no database fails and where a hot journal is rolled back (or, read-only, refused).
  QString mode;
  if (!execute(u"PRAGMA schema_version"_qs) || !queryText(u"PRAGMA journal_mode"_qs, &mode))
    return fail(error, errorWithCode(kOpenErrorCode));
  if (mode.compare(u"wal"_qs, Qt::CaseInsensitive) == 0)
    return fail(error, refusalError(kOpenErrorCode,
                                    u"the file is in WAL mode; stores keep a rollback journal, since custody "
                                    u"copies take a store with its \"-journal\" only"_qs,
                                    path_));
  if (!checkFileLength(error)) return false;
  // The pragma values are this layer's fixed names, never caller text.
  const QString journalMode = QString::fromLatin1(options.pragmas.journalModeName());
  if (!queryText(u"PRAGMA journal_mode=%1"_qs.arg(journalMode), &mode))
    return fail(error, errorWithCode(kOpenErrorCode));
  if (mode.compare(journalMode, Qt::CaseInsensitive) != 0)
    return fail(error, refusalError(kOpenErrorCode,
                                    u"journal_mode %1 could not be set (SQLite kept %2)"_qs.arg(journalMode, mode),
                                    path_));
  if (!execute(u"PRAGMA synchronous=%1"_qs.arg(QString::fromLatin1(options.pragmas.synchronousName()))) ||
      !execute(u"PRAGMA foreign_keys=OFF"_qs) || (queryOnly_ && !execute(u"PRAGMA query_only=1"_qs)))
    return fail(error, errorWithCode(kOpenErrorCode));
  return true;
}

// SQLite reads a page only when a query needs it, so a file cut short by part of a page opens
// and answers from what is left (a short last page reads as zeros). The header's page size and
// page count tell what the file must hold. Both are read through the connection's own file
// handle inside a read transaction: its shared lock keeps writers out and any hot journal has
// been rolled back by then.
bool SQLiteConnection::checkFileLength(Ref<NSError>* error) {
  if (!execute(u"BEGIN"_qs)) return fail(error, errorWithCode(kOpenErrorCode));
  sqlite3_file* file = nullptr;
  sqlite3_int64 length = 0;
  unsigned char header[100] = {};
  bool read = execute(u"PRAGMA schema_version"_qs);
  if (read) {
    read = sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
           file->pMethods && file->pMethods->xFileSize(file, &length) == SQLITE_OK &&
           (length < sqlite3_int64(sizeof header) ||
            file->pMethods->xRead(file, header, int(sizeof header), 0) == SQLITE_OK);
    if (!read) noteFailure(SQLITE_IOERR);
  }
  execute(u"COMMIT"_qs);
  if (!read) return fail(error, errorWithCode(kOpenErrorCode));
  if (length < sqlite3_int64(sizeof header)) return true;  // a new, empty file (shorter ones are no database)
  const auto bigEndian32 = [&](int offset) {
    return (uint32_t(header[offset]) << 24) | (uint32_t(header[offset + 1]) << 16) |
           (uint32_t(header[offset + 2]) << 8) | uint32_t(header[offset + 3]);
  };
  const uint32_t sizeField = (uint32_t(header[16]) << 8) | header[17];
  const int64_t pageSize = sizeField == 1 ? 65536 : sizeField;
  const int64_t pageCount = bigEndian32(28);
  // The header's page count holds only when it is not zero and the change counter equals the
  // version-valid-for number (writers that do not keep the count leave those apart).
  const bool countValid = pageCount != 0 && bigEndian32(24) == bigEndian32(92);
  // In WAL mode the file's header may lag behind pages still in the -wal until a checkpoint,
  // and an interrupted checkpoint may leave the file shorter than its new header says; pages
  // are still written whole.
  const bool wal = header[18] == 2 || header[19] == 2;
  QString problem;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
    problem = u"its header gives no valid page size"_qs;
  else if (length % pageSize != 0)
    problem = u"it is %1 bytes long, not a whole number of its %2-byte pages"_qs.arg(length).arg(pageSize);
  else if (countValid && !wal && length < pageCount * pageSize)
    problem = u"it is %1 bytes long while its header counts %2 pages of %3 bytes"_qs.arg(length).arg(pageCount).arg(pageSize);
  if (problem.isNull()) return true;
  return fail(error, sqliteError(kOpenErrorCode, SQLITE_CORRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)),
                                 path_, u"the file is damaged: "_qs + problem));
}

bool SQLiteConnection::queryText(const QString& sql, QString* text) {
  SQLiteStatementLease statement = uncachedStatement(sql);
  if (!statement) return false;
  const SQLiteStep step = statement->step();
  if (step == SQLiteStep::Failed) return false;
  *text = step == SQLiteStep::Row ? statement->columnText(0) : QString();
  return true;
}

std::unique_ptr<SQLiteStatement> SQLiteConnection::prepare(const QString& sql, bool persistent) {
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int result = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()),
                                        persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement, &tail);
  if (result != SQLITE_OK) {
    noteFailure(result);
    return nullptr;
  }
  // One statement per text: a second one would be silently ignored.
  HBAssert(statement && tail && *tail == '\0', "one SQL statement expected: %@", sql);
  return std::unique_ptr<SQLiteStatement>(new SQLiteStatement(this, statement, sql));
}

SQLiteStatementLease SQLiteConnection::statement(const QString& sql) {
  const auto found = cache_.find(sql);
  if (found != cache_.end()) {
    // A nested use (a statement run while the same text is still stepping) gets its own.
    if (found->second->inUse_) return uncachedStatement(sql);
    return SQLiteStatementLease(found->second.get(), nullptr);
  }
  std::unique_ptr<SQLiteStatement> prepared = prepare(sql, true);
  if (!prepared) return SQLiteStatementLease();
  SQLiteStatement* cached = prepared.get();
  cache_.emplace(sql, std::move(prepared));
  return SQLiteStatementLease(cached, nullptr);
}

SQLiteStatementLease SQLiteConnection::uncachedStatement(const QString& sql) {
  std::unique_ptr<SQLiteStatement> prepared = prepare(sql, false);
  if (!prepared) return SQLiteStatementLease();
  return SQLiteStatementLease(nullptr, std::move(prepared));
}

bool SQLiteConnection::execute(const QString& sql) {
  SQLiteStatementLease statement = uncachedStatement(sql);
  return statement && statement->run();
}

void SQLiteConnection::clearStatementCache() {
  for (const auto& [sql, statement] : cache_) HBAssert(!statement->inUse_, "statement still in use: %@", sql);
  cache_.clear();
}

bool SQLiteConnection::isReadOnly() const {
  return mode_ == SQLiteOpenMode::ReadOnly || queryOnly_ || sqlite3_db_readonly(db_, "main") == 1;
}

bool SQLiteConnection::isInTransaction() const { return !sqlite3_get_autocommit(db_); }

int64_t SQLiteConnection::changes() const { return sqlite3_changes64(db_); }

int64_t SQLiteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

bool SQLiteConnection::tableExists(const QString& table, bool* exists) {
  SQLiteStatementLease statement =
      this->statement(u"SELECT 1 FROM sqlite_schema WHERE type='table' AND name=?"_qs);
  if (!statement) return false;
  statement->bindText(1, table);
  const SQLiteStep step = statement->step();
  if (step == SQLiteStep::Failed) return false;
  *exists = step == SQLiteStep::Row;
  return true;
}

bool SQLiteConnection::columnNames(const QString& table, QStringList* names) {
  SQLiteStatementLease statement = this->statement(u"SELECT name FROM pragma_table_info(?) ORDER BY cid"_qs);
  if (!statement) return false;
  statement->bindText(1, table);
  QStringList found;
  for (;;) {
    switch (statement->step()) {
      case SQLiteStep::Row: found.append(statement->columnText(0)); continue;
      case SQLiteStep::Done: *names = found; return true;
      case SQLiteStep::Failed: return false;
    }
  }
}

void SQLiteConnection::noteFailure(int result) {
  const int code = sqlite3_extended_errcode(db_);
  if ((code & 0xff) == (result & 0xff)) {
    failureCode_ = code;
    failureMessage_ = QString::fromUtf8(sqlite3_errmsg(db_));
  } else {
    // A failure reported without touching the handle (a bind) leaves an older code there.
    failureCode_ = result;
    failureMessage_ = QString::fromUtf8(sqlite3_errstr(result));
  }
}

Ref<NSError> SQLiteConnection::errorWithCode(int64_t code, const QString& reason) const {
  return sqliteError(code, failureCode_, failureMessage_, path_, reason);
}

bool SQLiteConnection::isValidIdentifier(const QString& name) {
  if (name.isEmpty()) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name.at(i).unicode();
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool digit = c >= u'0' && c <= u'9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

QString SQLiteConnection::quotedIdentifier(const QString& name) {
  if (!isValidIdentifier(name))
    NSException::raise(u"NSInvalidArgumentException"_qs,
                       u"\"%1\" is not an ASCII identifier and cannot name a table or column"_qs.arg(name));
  return u'"' + name + u'"';
}

}  // namespace objectgraph
