// SQLiteStatement-Internal: one prepared SQLite statement with typed binding and column reading.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct sqlite3_stmt;

namespace objectgraph {

class SQLiteConnection;

enum class SQLiteStep { Row, Done, Failed };

// Values cross as the column types SQLite stores (integer, real, text, blob, NULL), one typed
// call each, so no Id and no variant is involved; the row codec maps them to objects. Texts
// are UTF-8 in the file and QString here. A statement belongs to its connection and is used,
// as the connection, by one thread at a time under the store's connection lock. Obtain one
// through SQLiteConnection::statement(), whose lease resets it.
class SQLiteStatement {
public:
  SQLiteStatement(const SQLiteStatement&) = delete;
  SQLiteStatement& operator=(const SQLiteStatement&) = delete;
  ~SQLiteStatement();  // finalizes

  const QString& sql() const { return sql_; }
  int parameterCount() const;

  // Parameters are 1-based, as in SQLite. A null QString or QByteArray binds NULL; an empty one
  // binds '' or an empty blob. A bad index is a programming error (raises); a failure SQLite
  // reports (a value too big) makes the next step() fail with it.
  void bindNull(int index);
  void bindInt64(int index, int64_t value);
  void bindDouble(int index, double value);
  void bindText(int index, const QString& value);
  void bindBlob(int index, const QByteArray& value);
  // A key list for hb_keys(?); the list is not copied and must live until the statement is
  // reset (the lease's end).
  void bindKeys(int index, const std::vector<int64_t>* keys);

  // One step. On Failed the connection has noted SQLite's code and message (error()).
  SQLiteStep step();
  // Steps until the statement is done (rows are skipped); false when a step failed.
  bool run();
  // Ready to run again with new bindings (bindings are cleared).
  void reset();

  // Columns of the current row, 0-based. NULL reads as 0, 0.0, QString() and QByteArray(); an
  // empty text or blob reads as an empty, non-null value.
  int columnCount() const;
  QString columnName(int column) const;
  int columnType(int column) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  bool columnIsNull(int column) const;
  int64_t columnInt64(int column) const;
  double columnDouble(int column) const;
  QString columnText(int column) const;
  QByteArray columnBlob(int column) const;

private:
  friend class SQLiteConnection;
  friend class SQLiteStatementLease;
  SQLiteStatement(SQLiteConnection* connection, sqlite3_stmt* statement, QString sql);
  void noteBind(int result, int index);

  SQLiteConnection* connection_;  // held without ownership: the connection owns or outlives the statement
  sqlite3_stmt* statement_;
  QString sql_;
  int bindFailure_ = 0;  // SQLite's result of a failed bind, reported by the next step
  bool inUse_ = false;   // a cached statement lent out; a second user gets its own copy
};

}  // namespace objectgraph
