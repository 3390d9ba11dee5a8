// SQLiteStatement: binding, stepping and column reading over sqlite3_stmt, and the lease.
#include "HBFoundation/Platform/ObjectGraph/SQLiteStatement-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteFunctions-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStatementLease-Internal.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

#include <sqlite3.h>

#include <utility>

namespace objectgraph {

SQLiteStatement::SQLiteStatement(SQLiteConnection* connection, sqlite3_stmt* statement, QString sql)
    : connection_(connection), statement_(statement), sql_(std::move(sql)) {}

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(statement_); }

int SQLiteStatement::parameterCount() const { return sqlite3_bind_parameter_count(statement_); }

void SQLiteStatement::noteBind(int result, int index) {
  if (result == SQLITE_OK) return;
  HBAssert(result != SQLITE_RANGE, "parameter %d out of range in %@", index, sql_);
  if (!bindFailure_) bindFailure_ = result;
}

void SQLiteStatement::bindNull(int index) { noteBind(sqlite3_bind_null(statement_, index), index); }

void SQLiteStatement::bindInt64(int index, int64_t value) {
  noteBind(sqlite3_bind_int64(statement_, index, value), index);
}

void SQLiteStatement::bindKeys(int index, const std::vector<int64_t>* keys) {
  noteBind(sqlite3_bind_pointer(statement_, index, const_cast<std::vector<int64_t>*>(keys), kKeyListPointerType, nullptr),
           index);
}

void SQLiteStatement::bindDouble(int index, double value) {
  noteBind(sqlite3_bind_double(statement_, index, value), index);
}

void SQLiteStatement::bindText(int index, const QString& value) {
  if (value.isNull()) return bindNull(index);
  const QByteArray utf8 = value.toUtf8();
  noteBind(sqlite3_bind_text64(statement_, index, utf8.constData(), uint64_t(utf8.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8),
           index);
}

void SQLiteStatement::bindBlob(int index, const QByteArray& value) {
  if (value.isNull()) return bindNull(index);
  // A zero-length blob with a null pointer would bind NULL; zeroblob keeps it an empty blob.
  if (value.isEmpty()) return noteBind(sqlite3_bind_zeroblob(statement_, index, 0), index);
  noteBind(sqlite3_bind_blob64(statement_, index, value.constData(), uint64_t(value.size()), SQLITE_TRANSIENT),
           index);
}

SQLiteStep SQLiteStatement::step() {
  if (bindFailure_) {
    connection_->noteFailure(bindFailure_);
    return SQLiteStep::Failed;
  }
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return SQLiteStep::Row;
  if (result == SQLITE_DONE) return SQLiteStep::Done;
  connection_->noteFailure(result);
  return SQLiteStep::Failed;
}

bool SQLiteStatement::run() {
  for (;;) {
    switch (step()) {
      case SQLiteStep::Row: continue;
      case SQLiteStep::Done: return true;
      case SQLiteStep::Failed: return false;
    }
  }
}

void SQLiteStatement::reset() {
  // The result repeats the last step's failure, which was noted then.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  bindFailure_ = 0;
}

int SQLiteStatement::columnCount() const { return sqlite3_column_count(statement_); }

QString SQLiteStatement::columnName(int column) const {
  return QString::fromUtf8(sqlite3_column_name(statement_, column));
}

int SQLiteStatement::columnType(int column) const { return sqlite3_column_type(statement_, column); }

bool SQLiteStatement::columnIsNull(int column) const { return columnType(column) == SQLITE_NULL; }

int64_t SQLiteStatement::columnInt64(int column) const { return sqlite3_column_int64(statement_, column); }

double SQLiteStatement::columnDouble(int column) const { return sqlite3_column_double(statement_, column); }

QString SQLiteStatement::columnText(int column) const {
  if (columnIsNull(column)) return QString();
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int length = sqlite3_column_bytes(statement_, column);
  return text ? QString::fromUtf8(text, length) : QString(u""_qs);
}

QByteArray SQLiteStatement::columnBlob(int column) const {
  if (columnIsNull(column)) return QByteArray();
  const void* bytes = sqlite3_column_blob(statement_, column);
  const int length = sqlite3_column_bytes(statement_, column);
  return length > 0 ? QByteArray(static_cast<const char*>(bytes), length) : QByteArray("");
}

// MARK: SQLiteStatementLease

SQLiteStatementLease::SQLiteStatementLease(SQLiteStatement* cached, std::unique_ptr<SQLiteStatement> owned)
    : statement_(owned ? owned.get() : cached), owned_(std::move(owned)) {
  if (statement_ && !owned_) statement_->inUse_ = true;
}

SQLiteStatementLease::SQLiteStatementLease(SQLiteStatementLease&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), owned_(std::move(other.owned_)) {}

SQLiteStatementLease& SQLiteStatementLease::operator=(SQLiteStatementLease&& other) noexcept {
  if (this != &other) {
    release();
    statement_ = std::exchange(other.statement_, nullptr);
    owned_ = std::move(other.owned_);
  }
  return *this;
}

SQLiteStatementLease::~SQLiteStatementLease() { release(); }

void SQLiteStatementLease::release() {
  if (!statement_) return;
  if (owned_) {
    owned_.reset();
  } else {
    // Reset at once: a statement left mid-rows would hold the read lock between calls.
    statement_->reset();
    statement_->inUse_ = false;
  }
  statement_ = nullptr;
}

}  // namespace objectgraph
